// Reserving a name: an empty file created exclusively, and given back only
// while nothing filled it. Runs on Linux and, for the Windows branch, under Wine.

#include "shell/file_reservation.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/scratch_dir.h"

namespace vorn::shell {
namespace {

namespace fs = std::filesystem;

TEST(FileReservation, OnlyAFreeNameIsReserved) {
    test::ScratchDir dir;
    test::write_bytes(dir / "file.txt", "bytes");
    fs::create_directory(dir / "folder");

    struct Case {
        const char* name;
        Reservation expected;
    };
    const Case cases[] = {
        {"free.txt", Reservation::made},
        {"file.txt", Reservation::taken},
        {"folder", Reservation::taken},
        {"missing-folder/x.txt", Reservation::failed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(reserve_file(dir / c.name), c.expected);
    }
    EXPECT_EQ(test::read_bytes(dir / "free.txt"), "");
    EXPECT_EQ(test::read_bytes(dir / "file.txt"), "bytes");
    // The name just reserved is taken for the next download.
    EXPECT_EQ(reserve_file(dir / "free.txt"), Reservation::taken);
}

TEST(FileReservation, OnlyAnEmptyFileIsGivenBack) {
    test::ScratchDir dir;
    ASSERT_EQ(reserve_file(dir / "unused.txt"), Reservation::made);
    ASSERT_EQ(reserve_file(dir / "filled.txt"), Reservation::made);
    test::write_bytes(dir / "filled.txt", "downloaded");
    fs::create_directory(dir / "folder");

    for (const char* name : {"unused.txt", "filled.txt", "folder", "never-there.txt"}) {
        release_reserved_file(dir / name);
    }
    EXPECT_FALSE(fs::exists(dir / "unused.txt"));
    EXPECT_EQ(test::read_bytes(dir / "filled.txt"), "downloaded");
    EXPECT_TRUE(fs::is_directory(dir / "folder"));
}

}  // namespace
}  // namespace vorn::shell
