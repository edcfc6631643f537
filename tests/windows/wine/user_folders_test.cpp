// The configuration, data and Downloads folders of a user whose profile name
// holds é, Ł and 张, and the settings file written and read back there.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/environment_text.h"
#include "core/utf8_path.h"
#include "framework/downloads_folder.h"
#include "shell/config_dir.h"
#include "shell/settings.h"
#include "shell/utf8_file.h"
#include "wine_profile.h"

namespace vorn {
namespace {

namespace fs = std::filesystem;
using test::known_folder;
using test::PROFILE_NAME;

// The profile folder's name is checked twice: once after conversion to UTF-8 and once as the raw
// wide-character name. A mismatch in only the first points at path_to_utf8, and a mismatch in both
// points at the profile itself.
TEST(UserFolders, TheProfileIsNamedInThreeScripts) {
    const fs::path profile = known_folder(FOLDERID_Profile);
    EXPECT_EQ(core::path_to_utf8(profile.filename()), PROFILE_NAME);
    EXPECT_EQ(profile.filename().native(), L"\u0141ukasz \u00e9 \u5f20");
}

TEST(UserFolders, TheEnvironmentNamesTheProfileInUtf8) {
    const std::optional<std::string> profile = core::environment_text("USERPROFILE");
    ASSERT_TRUE(profile.has_value());
    EXPECT_EQ(*profile, core::path_to_utf8(known_folder(FOLDERID_Profile)));
    // rfind finds the last backslash and the name after it must be the profile name. If there were
    // no backslash, npos + 1 wraps to 0 and substr returns the whole string.
    EXPECT_EQ(profile->substr(profile->rfind('\\') + 1), PROFILE_NAME);
}

TEST(UserFolders, ConfigurationFolderInTheRoamingApplicationData) {
    const core::Result<fs::path> dir = shell::resolve_config_dir();
    ASSERT_TRUE(dir.ok()) << dir.error();
    // The configuration folder is the roaming application data folder plus the fixed name
    // app.vorn.agenda.
    EXPECT_EQ(*dir, known_folder(FOLDERID_RoamingAppData) / "app.vorn.agenda");
    const fs::path profile = known_folder(FOLDERID_Profile);
    // The same path is compared as UTF-8 text against the default layout under the profile. This
    // only passes if the non-ASCII profile name converts identically in both path_to_utf8 calls.
    EXPECT_EQ(core::path_to_utf8(*dir), core::path_to_utf8(profile) + "\\AppData\\Roaming\\app.vorn.agenda");
}

// The web engine keeps its data there, local to the machine.
TEST(UserFolders, DataHomeIsTheLocalApplicationData) {
    const core::Result<fs::path> home = shell::user_data_home();
    ASSERT_TRUE(home.ok()) << home.error();
    EXPECT_EQ(*home, known_folder(FOLDERID_LocalAppData));
    // This keeps the previous equality from passing merely because local and roaming data are the
    // same folder.
    EXPECT_NE(known_folder(FOLDERID_LocalAppData), known_folder(FOLDERID_RoamingAppData));
}

TEST(UserFolders, DownloadsFolderFromTheKnownFolder) {
    const core::Result<fs::path> downloads = fw::known_downloads_folder();
    ASSERT_TRUE(downloads.ok()) << downloads.error();
    EXPECT_EQ(*downloads, known_folder(FOLDERID_Profile) / "Downloads");
    // The path is streamed on failure, so the log shows how the profile name came out.
    EXPECT_NE(core::path_to_utf8(*downloads).find(PROFILE_NAME), std::string::npos) << core::path_to_utf8(*downloads);
    EXPECT_TRUE(fs::is_directory(*downloads));
}

TEST(UserFolders, SettingsWrittenAndReadBackInTheConfigurationFolder) {
    const core::Result<fs::path> dir = shell::resolve_config_dir();
    ASSERT_TRUE(dir.ok()) << dir.error();
    std::error_code ignored;
    // The configuration folder is removed first so save_settings must create it. The error_code
    // overload keeps remove_all from throwing when the folder is already absent.
    fs::remove_all(*dir, ignored);

    shell::Settings settings;
    settings.active = "https://agenda.example/";
    shell::ServerProfile server;
    server.url = "https://agenda.example/";
    // The non-ASCII label carries the same three scripts through writing and reading.
    server.label = "Łódź, 张家口, Genève";
    server.last_ok = 1718000000;
    settings.servers.push_back(server);
    ASSERT_TRUE(shell::save_settings(*dir, settings).ok());

    // The file is where the wide-character name of the folder says.
    const std::wstring file =
        known_folder(FOLDERID_RoamingAppData).native() + L"\\app.vorn.agenda\\desktop-settings.json";
    // INVALID_FILE_ATTRIBUTES means the wide-character path found no file.
    EXPECT_NE(GetFileAttributesW(file.c_str()), INVALID_FILE_ATTRIBUTES);

    const std::optional<std::string> text = shell::read_utf8_file(*dir / shell::SETTINGS_FILE);
    ASSERT_TRUE(text.has_value());
    const std::optional<shell::Settings> read = shell::read_settings(*text);
    ASSERT_TRUE(read.has_value());
    // The comparison relies on Settings equality, so every field set above must survive the round
    // trip.
    EXPECT_EQ(*read, settings);
    fs::remove_all(*dir, ignored);
}

}  // namespace
}  // namespace vorn
