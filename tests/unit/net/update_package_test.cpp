// The package kind, the signed version and the written package.

#include "net/update_package.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "core/utf8_path.h"
#include "support/scratch_dir.h"

namespace vorn::net {
namespace {

using test::EnvVar;
using test::ScratchDir;

// The variable that names the temporary folder.
#ifdef _WIN32
constexpr const char* TEMPORARY_FOLDER = "TMP";
#else
// Set to the scratch folder so that PackageFolder::create makes its folders there, which the
// folder test checks through parent_path.
constexpr const char* TEMPORARY_FOLDER = "TMPDIR";
#endif

TEST(UpdatePackageTest, KindFromTheFirstBytes) {
    const std::string compound("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
    struct Case {
        const char* name;
        std::string package;
        std::optional<PackageKind> kind;
    };
    // The two bytes "MZ" are enough for Exe, while the compound header needs all 8 bytes. The
    // check is case-sensitive, and every other start, zip and ELF included, gets the same error.
    const Case cases[] = {
        {"an installer program", "MZ\x90\x00rest", PackageKind::Exe},
        {"just the two letters", "MZ", PackageKind::Exe},
        {"a compound file", compound + "rest", PackageKind::Msi},
        {"a compound file header alone", compound, PackageKind::Msi},
        {"a zip archive", std::string("PK\x03\x04", 4) + "rest", std::nullopt},
        {"one byte", "M", std::nullopt},
        {"nothing", "", std::nullopt},
        {"lower case", "mz", std::nullopt},
        {"a truncated compound header", compound.substr(0, 7), std::nullopt},
        {"an ELF program", "\x7F" "ELF", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const core::Result<PackageKind> kind = package_kind(c.package);
        if (c.kind) {
            ASSERT_TRUE(kind.ok());
            EXPECT_EQ(*kind, *c.kind);
        } else {
            ASSERT_FALSE(kind.ok());
            EXPECT_EQ(kind.error(), "invalid updater binary format");
        }
    }
}

TEST(UpdatePackageTest, SignedVersionMatchesTheAnnouncedOne) {
    struct Case {
        const char* trusted_comment;
        const char* announced;
        bool accepted;
    };
    // The comment is split into tab-separated fields, and only the first field beginning with
    // "version:" counts. Leading v's are dropped before comparing, a comment without such a field
    // is accepted, and an empty value is refused. So "the version:1.2.0" holds no version field
    // and passes even against 1.3.0.
    const Case cases[] = {
        {"timestamp:1700000000\tfile:setup.exe\tversion:1.2.0", "1.2.0", true},
        {"version:1.2.0", "1.2.0", true},
        {"version:v1.2.0", "1.2.0", true},
        {"version:vv1.2.0", "1.2.0", true},
        {"version:1.2.0", "1.2.1", false},
        {"version:1.2.0\tversion:1.2.1", "1.2.0", true},  // the first field counts
        {"version:1.2.1\tversion:1.2.0", "1.2.0", false},
        {"version:1.2.0+1", "1.2.0", false},
        {"timestamp:1700000000\tfile:setup.exe", "1.2.0", true},  // no version field: accepted
        {"", "1.2.0", true},
        {"version: 1.2.0", "1.2.0", false},  // not a version: compared as text
        {"version:nightly", "nightly", true},
        {"the version:1.2.0", "1.3.0", true},  // a field must begin with it
        {"version:", "1.2.0", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.trusted_comment);
        EXPECT_EQ(check_signed_version(c.trusted_comment, c.announced).ok(), c.accepted);
    }
    const core::Status refused = check_signed_version("version:1.2.0", "1.2.1");
    // The full refusal text; update_install_test checks only its first sentence.
    EXPECT_EQ(refused.error(),
              "The update was signed for version 1.2.0 but the update endpoint announced version 1.2.1. The endpoint "
              "response may have been tampered with to force installing a different release.");
}

TEST(UpdatePackageTest, ANewPrivateFolderRemovedUnlessKept) {
    ScratchDir temp;
    EnvVar tmpdir(TEMPORARY_FOLDER, core::path_to_utf8(temp.path()));
    const std::string package = std::string("MZ") + std::string(5000, '\x01');
    std::filesystem::path kept;
    std::filesystem::path dropped;
    std::filesystem::path named_exe;
    {
        // Two folders made one after the other must be distinct, and both sit directly under the
        // temporary folder.
        core::Result<PackageFolder> first = PackageFolder::create();
        core::Result<PackageFolder> second = PackageFolder::create();
        ASSERT_TRUE(first.ok()) << first.error();
        ASSERT_TRUE(second.ok()) << second.error();
        EXPECT_EQ(first->directory().parent_path(), temp.path());
        EXPECT_NE(first->directory(), second->directory());
#ifndef _WIN32
        // Masking with perms::all drops the special bits, leaving read, write and search for the
        // owner only.
        const auto perms = std::filesystem::status(first->directory()).permissions();
        EXPECT_EQ(perms & std::filesystem::perms::all, std::filesystem::perms::owner_all);
#endif

        // The download has no installer's name until it is named for its kind.
        test::write_bytes(first->download_file(), package);
        EXPECT_NE(first->download_file().extension(), ".exe");
        // name_package moves the download to a name ending in the kind's extension, in the same
        // folder. The bytes are kept and the old name no longer exists.
        const core::Result<std::filesystem::path> named = first->name_package(PackageKind::Exe);
        ASSERT_TRUE(named.ok()) << named.error();
        EXPECT_EQ(named->parent_path(), first->directory());
        EXPECT_EQ(named->extension(), ".exe");
        EXPECT_EQ(test::read_bytes(*named), package);
        EXPECT_FALSE(std::filesystem::exists(first->download_file()));
        test::write_bytes(second->download_file(), package);
        // The Msi kind gives .msi; value() unwraps the Result.
        EXPECT_EQ(second->name_package(PackageKind::Msi).value().extension(), ".msi");

        named_exe = *named;
        kept = first->directory();
        dropped = second->directory();
        // keep() makes the folder outlive its object, so it and the named package remain after the
        // block.
        first->keep();
        // A moved folder is removed once, by the object it moved to.
        const PackageFolder moved = std::move(*second);
    }
    EXPECT_TRUE(std::filesystem::exists(named_exe));
    EXPECT_TRUE(std::filesystem::exists(kept));
    // The object the second folder moved to removed that folder when the block ended.
    EXPECT_FALSE(std::filesystem::exists(dropped));
}

TEST(UpdatePackageTest, FolderFailureIsDescribed) {
    ScratchDir temp;
    // A regular file stands where the temporary folder should be, so no folder can be made inside
    // it.
    test::write_bytes(temp / "file", "not a directory");
    EnvVar tmpdir(TEMPORARY_FOLDER, core::path_to_utf8(temp / "file"));
    const core::Result<PackageFolder> folder = PackageFolder::create();
    ASSERT_FALSE(folder.ok());
    // Only the prefix of the description is checked.
    EXPECT_EQ(folder.error().rfind("the update package could not be written: ", 0), 0u) << folder.error();
}

}  // namespace
}  // namespace vorn::net
