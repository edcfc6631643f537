// The crossing between paths and text: UTF-8 both ways, on every system.

#include "core/utf8_path.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/scratch_dir.h"

namespace vorn::core {
namespace {

namespace fs = std::filesystem;

// One file or folder name in UTF-8 and as wide text. The wide form is only compared on Windows.
struct Case {
    const char* name;
    std::string utf8;
    std::wstring utf16;  // the same name as the wide-character functions take it
};

// Built once, on the first call, and shared by both tests that loop over it.
const std::vector<Case>& names() {
    static const std::vector<Case> cases = {
        {"ASCII", "Downloads", L"Downloads"},
        {"Latin-1", "Répertoire é", L"R\u00e9pertoire \u00e9"},
        {"outside code page 1252", "Łukasz", L"\u0141ukasz"},
        {"CJK", "张伟", L"\u5f20\u4f1f"},
        {"all three in a folder", "Users/éŁ张/Downloads", L"Users/\u00e9\u0141\u5f20/Downloads"},
        {"outside the BMP", "\xF0\x9F\x93\x85 agenda", L"\U0001F4C5 agenda"},
    };
    return cases;
}

TEST(Utf8Path, TextAndPathBothWays) {
    for (const Case& c : names()) {
        SCOPED_TRACE(c.name);
        // On Windows the native form is wide text. Elsewhere it is the UTF-8 bytes themselves.
        const fs::path path = utf8_to_path(c.utf8);
#ifdef _WIN32
        EXPECT_EQ(path.native(), c.utf16);
        // Windows also checks the other direction, starting from a path built from the wide text.
        EXPECT_EQ(path_to_utf8(fs::path(c.utf16)), c.utf8);
#else
        EXPECT_EQ(path.native(), c.utf8);
#endif
        EXPECT_EQ(path_to_utf8(path), c.utf8);
    }
}

TEST(Utf8Path, JoinedNamesKeepTheirText) {
    const fs::path joined = utf8_to_path("Łukasz") / "Downloads" / utf8_to_path("张伟 é.txt");
    const fs::path expected = utf8_to_path("Łukasz/Downloads/张伟 é.txt");
    // On Windows, operator/ inserts the preferred separator while the expected text keeps '/'.
    // lexically_normal makes both use the same separator.
    EXPECT_EQ(joined.lexically_normal(), expected.lexically_normal());
    EXPECT_EQ(path_to_utf8(joined.filename()), "张伟 é.txt");
    // Two parent_path steps strip the file and "Downloads", leaving the first component.
    EXPECT_EQ(path_to_utf8(joined.parent_path().parent_path()), "Łukasz");
}

TEST(Utf8Path, NothingIsLost) {
    EXPECT_EQ(path_to_utf8(fs::path()), "");
    EXPECT_TRUE(utf8_to_path("").empty());
#ifdef _WIN32
    // Text Windows cannot name exactly: each bad unit becomes U+FFFD.
    EXPECT_EQ(utf8_to_path("a\xFF" "b").native(), L"a\ufffdb");
    // A lone high surrogate (0xD800) is not valid UTF-16, so it comes back as U+FFFD in UTF-8.
    EXPECT_EQ(path_to_utf8(fs::path(std::wstring{L'a', wchar_t(0xD800), L'b'})), "a\xEF\xBF\xBD" "b");
#else
    // A Linux name is bytes: they come back unchanged.
    EXPECT_EQ(utf8_to_path("a\xFF" "b").native(), "a\xFF" "b");
    EXPECT_EQ(path_to_utf8(fs::path("a\xFF" "b")), "a\xFF" "b");
#endif
}

TEST(Utf8Path, FilesNamedInEveryScriptAreFoundByTheirText) {
    test::ScratchDir dir;
    for (const Case& c : names()) {
        SCOPED_TRACE(c.name);
        // When there is no '/', rfind gives npos and npos + 1 wraps to 0, so the whole name is
        // kept. "Users/éŁ张/Downloads" gives "Downloads".
        const std::string leaf = c.utf8.substr(c.utf8.rfind('/') + 1);
        const fs::path file = dir.path() / utf8_to_path(leaf + ".txt");
        // The temporary stream is closed at the end of the statement, so the file exists on disk
        // before the listing.
        std::ofstream(file) << c.name;
        std::vector<std::string> listed;
        for (const fs::directory_entry& entry : fs::directory_iterator(dir.path())) {
            listed.push_back(path_to_utf8(entry.path().filename()));
        }
        // Exactly one entry is expected because each file is removed before the next case. A
        // leftover file would fail every later case.
        ASSERT_EQ(listed.size(), 1u);
        EXPECT_EQ(listed[0], leaf + ".txt");
        fs::remove(file);
    }
}

}  // namespace
}  // namespace vorn::core
