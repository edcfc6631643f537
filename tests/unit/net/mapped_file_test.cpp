// A file read through its read-only mapping.

#include "net/mapped_file.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "support/scratch_dir.h"

namespace vorn::net {
namespace {

// The cases cover an empty file, a NUL among the bytes (the string is built with an explicit
// length of 4), and 3 * 65536 + 1 bytes, which reach one byte past a multiple of 65536.
TEST(MappedFileTest, TheBytesAreTheFilesOwn) {
    test::ScratchDir dir;
    struct Case {
        const char* name;
        std::string bytes;
    };
    const Case cases[] = {
        {"an empty file", ""},
        {"a few bytes with a NUL", std::string("MZ\0\x90", 4)},
        {"several pages and one byte", std::string(3 * 65536 + 1, 'L')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The case name is also used as the file name inside the scratch directory.
        const std::filesystem::path file = dir / c.name;
        test::write_bytes(file, c.bytes);
        core::Result<MappedFile> mapped = MappedFile::open(file);
        ASSERT_TRUE(mapped.ok()) << mapped.error();
        EXPECT_EQ(mapped->bytes(), c.bytes);
        // A moved mapping is unmapped once, by the object it moved to.
        const MappedFile moved = std::move(*mapped);
        EXPECT_EQ(moved.bytes(), c.bytes);
        // After the move, the object moved from reports no bytes.
        EXPECT_TRUE(mapped->bytes().empty());
    }
}

TEST(MappedFileTest, AMissingFileIsDescribed) {
    test::ScratchDir dir;
    const core::Result<MappedFile> mapped = MappedFile::open(dir / "missing");
    ASSERT_FALSE(mapped.ok());
    // rfind(prefix, 0) == 0 means the error starts with this fixed text, with the system's reason
    // after it.
    EXPECT_EQ(mapped.error().rfind("the update package could not be read: ", 0), 0u) << mapped.error();
}

}  // namespace
}  // namespace vorn::net
