// UTF-8 text widened for the wide-character functions: text that is not
// UTF-8 is refused, never passed on with replacement characters.

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "core/windows_text.h"

namespace vorn::core {
namespace {

// Each case pairs UTF-8 input with its expected UTF-16. The embedded NUL survives only because
// both strings are built with an explicit length of 3.
TEST(WidenUtf8, ValidTextBecomesUtf16) {
    struct Case {
        const char* name;
        std::string utf8;
        std::wstring wide;
    };
    const Case cases[] = {
        {"empty", "", L""},
        {"three scripts", "\xc5\x81ukasz \xc3\xa9 \xe5\xbc\xa0", L"\u0141ukasz \u00e9 \u5f20"},
        {"beyond the basic plane: a surrogate pair", "\xf0\x9f\x98\x80", L"\xd83d\xde00"},
        {"the last code point", "\xf4\x8f\xbf\xbf", L"\xdbff\xdfff"},
        {"an embedded NUL is kept", std::string("a\0b", 3), std::wstring(L"a\0b", 3)},
    };
    for (const Case& c : cases) {
        // SCOPED_TRACE names the failing case in the test output.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(widen_utf8(c.utf8), c.wide);
    }
}

TEST(WidenUtf8, TextThatIsNotUtf8IsRefused) {
    struct Case {
        const char* name;
        std::string bytes;
    };
    // The split literal "\xe5\xbc" "a" is needed because a hex escape absorbs every following hex
    // digit, so 'a' would otherwise merge into the escape.
    const Case cases[] = {
        {"a lone continuation byte", "a\x80"},
        {"a byte that UTF-8 never uses", "\xff"},
        {"an overlong form of '/'", "\xc0\xaf"},
        {"an encoded surrogate", "\xed\xa0\x80"},
        {"beyond U+10FFFF", "\xf4\x90\x80\x80"},
        {"a sequence cut short at the end", "path \xe2\x82"},
        {"a sequence cut short by ASCII", "\xe5\xbc" "a"},
        {"Latin-1 text", "Gen\xe8ve"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every malformed form must give std::nullopt, never a partial or replacement-filled
        // string.
        EXPECT_EQ(widen_utf8(c.bytes), std::nullopt);
    }
}

}  // namespace
}  // namespace vorn::core
