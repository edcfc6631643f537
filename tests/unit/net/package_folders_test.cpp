// The package folders of a run: held while used, removed when the run ends,
// and what an ended run left removed at the next start.

#include "net/package_folders.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#ifndef _WIN32
#include <unistd.h>
#endif

#include "core/utf8_path.h"
#include "net/update_package.h"
#include "support/scratch_dir.h"

namespace vorn::net {
namespace {

namespace fs = std::filesystem;

// The variable that names the temporary folder.
#ifdef _WIN32
constexpr const char* TEMPORARY_FOLDER = "TMP";
#else
constexpr const char* TEMPORARY_FOLDER = "TMPDIR";
#endif

class PackageFoldersTest : public ::testing::Test {
protected:
    test::ScratchDir elsewhere;
    test::ScratchDir temp;
    test::EnvVar tmpdir{TEMPORARY_FOLDER, core::path_to_utf8(temp.path())};
};

TEST_F(PackageFoldersTest, WhatAnEndedRunLeftIsRemovedAndNothingElse) {
    struct Case {
        const char* name;
        bool removed;
    };
    const Case folders[] = {
        {"vorn-agenda-update-Ab3xY9", true},
        {"vorn-agenda-update-1234567890", true},
        {"vorn-agenda-update-", false},
        {"vorn-agenda-update-12345678901", false},
        {"vorn-agenda-update-ab.cd", false},
        {"vorn-agenda-update-ab cd", false},
        {"vorn-agenda-updates-abc", false},
        {"other-Ab3xY9", false},
    };
    for (const Case& c : folders) test::write_bytes(temp / c.name / "vorn-agenda-update.download", "MZ");
    test::write_bytes(temp / "vorn-agenda-update-file01", "a file, not a folder");
    // A folder that a running program holds stays.
    PackageFolders running;
    const core::Result<fs::path> held = running.open();
    ASSERT_TRUE(held.ok()) << held.error();
    test::write_bytes(*held / "vorn-agenda-update.download", "MZ");

    remove_left_package_folders();

    for (const Case& c : folders) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(fs::exists(temp / c.name), !c.removed);
    }
    EXPECT_TRUE(fs::is_regular_file(temp / "vorn-agenda-update-file01"));
    EXPECT_TRUE(fs::exists(*held / "vorn-agenda-update.download"));

    // Let go of, and kept for an installer: the next start removes it.
    running.close(*held, true);
    EXPECT_TRUE(fs::exists(*held));
    remove_left_package_folders();
    EXPECT_FALSE(fs::exists(*held));
}

#ifndef _WIN32
TEST_F(PackageFoldersTest, ALinkNamedLikeAFolderIsNotFollowedNorRemoved) {
    test::write_bytes(elsewhere / "kept.txt", "not the program's");
    fs::create_directory_symlink(elsewhere.path(), temp / "vorn-agenda-update-link01");
    remove_left_package_folders();
    EXPECT_TRUE(fs::is_symlink(temp / "vorn-agenda-update-link01"));
    EXPECT_TRUE(fs::exists(elsewhere / "kept.txt"));
}

TEST_F(PackageFoldersTest, AnotherUsersFolderStays) {
    if (::geteuid() != 0) GTEST_SKIP() << "only the superuser can give a folder to another user";
    const fs::path theirs = temp / "vorn-agenda-update-Th31r5";
    test::write_bytes(theirs / "vorn-agenda-update.download", "MZ");
    ASSERT_EQ(::chown(theirs.c_str(), 65534, 65534), 0);
    remove_left_package_folders();
    EXPECT_TRUE(fs::exists(theirs / "vorn-agenda-update.download"));
}
#endif

// A folder of `folders`, or a failure of the test.
std::optional<PackageFolder> open_folder(PackageFolders& folders) {
    core::Result<PackageFolder> made = PackageFolder::create(folders);
    EXPECT_TRUE(made.ok()) << made.error();
    if (!made) return std::nullopt;
    return std::move(*made);
}

TEST_F(PackageFoldersTest, TheEndRemovesWhatIsStillOpenAndRefusesMore) {
    PackageFolders folders;
    std::optional<PackageFolder> downloading = open_folder(folders);
    std::optional<PackageFolder> verifying = open_folder(folders);
    std::optional<PackageFolder> started = open_folder(folders);
    ASSERT_TRUE(downloading && verifying && started);
    test::write_bytes(verifying->download_file(), "MZ");
    test::write_bytes(started->download_file(), "MZ");
    const core::Result<fs::path> installer = started->name_package(PackageKind::Exe);
    ASSERT_TRUE(installer.ok()) << installer.error();
    started->keep();
    const fs::path downloading_dir = downloading->directory();
    const fs::path verifying_dir = verifying->directory();
    EXPECT_FALSE(downloading->abandoned());

    {
        // The download's file is still open, as while it arrives; where an
        // open file cannot be removed, the download lets go of it first.
        auto file = std::make_unique<std::ofstream>(downloading->download_file(), std::ios::binary);
        *file << "MZ";
        std::thread download([&] {
            while (!downloading->abandoned()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
            file.reset();
            downloading.reset();
        });
        folders.end(std::chrono::seconds(20));
        EXPECT_FALSE(fs::exists(downloading_dir));
        download.join();
    }
    EXPECT_FALSE(fs::exists(verifying_dir));
    EXPECT_TRUE(verifying->abandoned());
    const core::Result<fs::path> named = verifying->name_package(PackageKind::Exe);
    ASSERT_FALSE(named.ok());
    EXPECT_EQ(named.error(), "the update package could not be written: the program is ending");
    const core::Result<fs::path> refused = folders.open();
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error(), "the update package could not be written: the program is ending");

    // Only the installer's folder stays, for the installer.
    std::vector<fs::path> left;
    for (const auto& entry : fs::directory_iterator(temp.path())) left.push_back(entry.path());
    EXPECT_EQ(left, std::vector<fs::path>{installer->parent_path()});
    EXPECT_TRUE(fs::exists(*installer));
}

}  // namespace
}  // namespace vorn::net
