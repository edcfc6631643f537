// The settings file replaced through the Windows functions, and the
// settings clock against the system time.

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "shell/settings.h"
#include "support/scratch_dir.h"
#include "wine_profile.h"

namespace vorn::shell {
namespace {

namespace fs = std::filesystem;

Settings with_active(const std::string& url) {
    Settings settings;
    settings.active = url;
    return settings;
}

TEST(SettingsFileOnWindows, AnExistingFileIsReplacedByMoveFileEx) {
    test::ScratchDir dir;
    const Settings first = with_active("https://first.example/");
    const Settings second = with_active("https://second.example/");
    ASSERT_TRUE(save_settings(dir.path(), first).ok());
    ASSERT_EQ(test::read_bytes(dir.path() / SETTINGS_FILE), write_settings_text(first));

    const core::Status replaced = save_settings(dir.path(), second);
    ASSERT_TRUE(replaced.ok()) << replaced.error();
    EXPECT_EQ(test::read_bytes(dir.path() / SETTINGS_FILE), write_settings_text(second));
    EXPECT_FALSE(fs::exists(dir.path() / SETTINGS_TMP_FILE));
}

// A file held open by another program (a viewer, a backup tool): MoveFileExW
// is refused with "access denied", and the rename through a handle on the
// temporary file replaces it where the system has that rename (Windows 10
// 1809 and later). Wine refuses both, the second with "invalid parameter";
// then the save fails and the file keeps its former content.
TEST(SettingsFileOnWindows, AFileHeldOpenIsReplacedThroughAHandle) {
    test::ScratchDir dir;
    const Settings first = with_active("https://first.example/");
    const Settings second = with_active("https://second.example/");
    ASSERT_TRUE(save_settings(dir.path(), first).ok());
    const fs::path file = dir.path() / SETTINGS_FILE;
    HANDLE held = CreateFileW(file.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);

    SetLastError(ERROR_SUCCESS);
    const core::Status status = save_settings(dir.path(), second);
    const DWORD last_error = GetLastError();
    if (test::running_under_wine()) {
        ASSERT_FALSE(status.ok());
        EXPECT_EQ(status.error(), ERR_NOT_SAVED);
        // The handle's answer, not MoveFileExW's: the rename was tried.
        EXPECT_EQ(last_error, static_cast<DWORD>(ERROR_INVALID_PARAMETER));
        EXPECT_EQ(test::read_bytes(file), write_settings_text(first));
        EXPECT_EQ(test::read_bytes(dir.path() / SETTINGS_TMP_FILE), write_settings_text(second));
    } else {
        ASSERT_TRUE(status.ok()) << status.error();
    }
    CloseHandle(held);

    // Once it is let go, the next save replaces it.
    ASSERT_TRUE(save_settings(dir.path(), second).ok());
    EXPECT_EQ(test::read_bytes(file), write_settings_text(second));
    EXPECT_FALSE(fs::exists(dir.path() / SETTINGS_TMP_FILE));
}

// Seconds since 1970 of a UTC date, by the civil calendar (days from civil).
std::uint64_t unix_seconds_of(const SYSTEMTIME& t) {
    const std::int64_t month = t.wMonth;
    const std::int64_t year = t.wYear - (month <= 2 ? 1 : 0);
    const std::int64_t era = year / 400;
    const std::int64_t year_of_era = year - era * 400;
    const std::int64_t day_of_year = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + t.wDay - 1;
    const std::int64_t day_of_era = year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
    const std::int64_t days = era * 146097 + day_of_era - 719468;
    return static_cast<std::uint64_t>(days * 86400 + t.wHour * 3600 + t.wMinute * 60 + t.wSecond);
}

TEST(SettingsClockOnWindows, NowIsTheSystemTimeInUnixSeconds) {
    SYSTEMTIME before{};
    GetSystemTime(&before);
    const std::uint64_t now = now_secs();
    SYSTEMTIME after{};
    GetSystemTime(&after);
    EXPECT_GE(now, unix_seconds_of(before));
    EXPECT_LE(now, unix_seconds_of(after));
    EXPECT_GT(now, 1700000000u);  // after November 2023: the epoch is 1970, not 1601
}

TEST(SettingsClockOnWindows, DaysFromCivilOfKnownDates) {
    SYSTEMTIME epoch{};
    epoch.wYear = 1970;
    epoch.wMonth = 1;
    epoch.wDay = 1;
    EXPECT_EQ(unix_seconds_of(epoch), 0u);
    SYSTEMTIME leap{};
    leap.wYear = 2024;
    leap.wMonth = 2;
    leap.wDay = 29;
    leap.wHour = 12;
    EXPECT_EQ(unix_seconds_of(leap), 1709208000u);
}

}  // namespace
}  // namespace vorn::shell
