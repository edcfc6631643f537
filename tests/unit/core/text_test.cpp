/*
 * Checks the UTF-8 and code point helpers: the Unicode white-space set and trimming, ASCII-only
 * case folding, validation, decoding, encoding and repair of UTF-8, counting and cutting by code
 * points, and control characters.
 */
#include "core/text.h"

#include <gtest/gtest.h>

namespace vorn::core {
namespace {

TEST(Text, WhiteSpaceIsExactlyTheUnicodeSet) {
    // Seventeen code points, with both ends and one middle point of U+2000..U+200A.
    for (char32_t c : {0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x20, 0x85, 0xA0, 0x1680, 0x2000, 0x2005, 0x200A, 0x2028,
                       0x2029, 0x202F, 0x205F, 0x3000}) {
        SCOPED_TRACE(testing::Message() << std::hex << static_cast<unsigned>(c));
        EXPECT_TRUE(is_white_space(c));
    }
    // Zero-width space, Mongolian vowel separator, BOM, and neighbours of the ranges.
    for (char32_t c : {0x08, 0x0E, 0x1F, 0x21, 0x84, 0x86, 0x1FFF, 0x200B, 0x180E, 0xFEFF, 0x2027, 0x202A, 0x3001}) {
        SCOPED_TRACE(testing::Message() << std::hex << static_cast<unsigned>(c));
        EXPECT_FALSE(is_white_space(c));
    }
}

// Trimming works on whole code points at both ends: U+0085 goes as its two bytes C2 85, while é
// (C3 A9) is kept whole.
TEST(Text, TrimWhiteSpace) {
    const struct {
        std::string_view in, out;
    } cases[] = {
        {"", ""},
        {"abc", "abc"},
        {" \t\n\r\v\fabc \t", "abc"},
        {"\u00A0\u3000a b\u2028\u205F", "a b"},
        {"\u00A0 \u2009", ""},
        {"\u200Babc\u200B", "\u200Babc\u200B"},  // zero-width space is not white space
        {"\u00E9 ", "\u00E9"},                    // a two-byte letter at the end stays
        {"x\u0085", "x"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(trim_white_space(c.in), c.out);
    }
}

// Only the start is trimmed; the trailing space and newline stay.
TEST(Text, TrimLeadingWhiteSpaceKeepsTheEnd) {
    const struct {
        std::string_view in, out;
    } cases[] = {
        {"", ""},
        {" \t\u3000(3) Agenda \n", "(3) Agenda \n"},
        {"\u00A0\u2009", ""},
        {"\u200B x", "\u200B x"},
    };
    for (const auto& c : cases) EXPECT_EQ(trim_leading_white_space(c.in), c.out) << c.in;
}

// '@' (0x40) and '`' (0x60), like É and é (C3 89, C3 A9), differ by 0x20 as ASCII case pairs do,
// but are not ASCII letters, so they compare unequal.
TEST(Text, AsciiCaseInsensitiveEquality) {
    struct Row {
        const char* a;
        const char* b;
        bool equal;
    };
    const Row rows[] = {
        {"Accept", "accept", true},  {"%2E%2e", "%2e%2E", true}, {"", "", true},
        {"Accept", "Accep", false},  {"a", "b", false},
        // Only ASCII letters fold: other bytes compare exactly.
        {"\xC3\x89", "\xC3\xA9", false}, {"@", "`", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.a) + " / " + row.b);
        EXPECT_EQ(equals_ascii_ignoring_case(row.a, row.b), row.equal);
    }
}

// Rejected: overlong forms, surrogates, values above U+10FFFF, lead bytes F5 and up, lone
// continuations and truncated sequences. decode_utf8 must fail on exactly the same inputs.
TEST(Text, Utf8Validity) {
    const struct {
        std::string_view bytes;
        bool valid;
    } cases[] = {
        {"", true},
        {"ascii", true},
        {"\xC3\xA9", true},                    // é
        {"\xE2\x82\xAC", true},                // €
        {"\xF0\x9F\x98\x80", true},            // U+1F600
        {"\xF4\x8F\xBF\xBF", true},            // U+10FFFF
        {"\xEF\xBF\xBF", true},                // U+FFFF
        {"\xC0\x80", false},                   // overlong NUL
        {"\xC1\xBF", false},                   // overlong
        {"\xE0\x80\xAF", false},               // overlong
        {"\xF0\x80\x80\xAF", false},           // overlong
        {"\xED\xA0\x80", false},               // surrogate U+D800
        {"\xED\xBF\xBF", false},               // surrogate U+DFFF
        {"\xF4\x90\x80\x80", false},           // above U+10FFFF
        {"\xF5\x80\x80\x80", false},
        {"\xFF", false},
        {"\x80", false},                       // lone continuation
        {"\xC3", false},                       // truncated
        {"\xE2\x82", false},
        {"a\xC3(", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::string(c.bytes)));
        EXPECT_EQ(is_valid_utf8(c.bytes), c.valid);
        EXPECT_EQ(decode_utf8(c.bytes).has_value(), c.valid);
    }
}

TEST(Text, DecodeAndEncodeAgree) {
    // Five code points of one to four bytes each, up to U+10FFFF; decode and encode must invert
    // each other.
    const std::string text = "a\u00E9\u20AC\U0001F600\U0010FFFF";
    const auto decoded = decode_utf8(text);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(*decoded, (std::u32string{U'a', 0xE9, 0x20AC, 0x1F600, 0x10FFFF}));
    EXPECT_EQ(encode_utf8(*decoded), text);
    // Code points without a UTF-8 form become U+FFFD.
    EXPECT_EQ(encode_utf8(std::u32string{0xD800, 0x110000}), "\uFFFD\uFFFD");
}

// Traced for the first case: F1 80 80 is a valid prefix cut by E1, one U+FFFD; E1 80 cut by C2,
// one; C2 cut by 'b', one; after 'c', 80 and BF are each lone, two more. ED A0 80 gives three
// because ED accepts only 80..9F next.
TEST(Text, InvalidSequencesBecomeOneReplacementPerMaximalSubpart) {
    const struct {
        std::string_view in, out;
    } cases[] = {
        // The example of the Unicode Standard (U+FFFD substitution of maximal subparts).
        {"\x61\xF1\x80\x80\xE1\x80\xC2\x62\x80\x63\x80\xBF\x64",
         "a\uFFFD\uFFFD\uFFFDb\uFFFDc\uFFFD\uFFFDd"},
        {"\xED\xA0\x80", "\uFFFD\uFFFD\uFFFD"},   // surrogate: no valid prefix beyond the lead
        {"\xE0\x80\x80", "\uFFFD\uFFFD\uFFFD"},   // overlong
        {"\xF0\x9F\x98", "\uFFFD"},               // truncated four-byte sequence
        {"\xF0\x9F\x98x", "\uFFFDx"},
        {"ok \xC3\xA9", "ok \xC3\xA9"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::string(c.in)));
        EXPECT_EQ(to_valid_utf8(c.in), c.out);
    }
}

// The sample is 1+2+3+4 = 10 bytes; cutting at 2 code points returns the first 3 bytes, never part
// of a sequence, and a count past the end returns all of it.
TEST(Text, CountAndCutByCodePoints) {
    const std::string_view text = "a\u00E9\u20AC\U0001F600";
    EXPECT_EQ(count_code_points(text), 4u);
    EXPECT_EQ(count_code_points(""), 0u);
    EXPECT_EQ(cut_code_points(text, 0), "");
    EXPECT_EQ(cut_code_points(text, 2), "a\u00E9");
    EXPECT_EQ(cut_code_points(text, 3), "a\u00E9\u20AC");
    EXPECT_EQ(cut_code_points(text, 4), text);
    EXPECT_EQ(cut_code_points(text, 100), text);
}

// Tested at the edges of both control ranges (00, 1F, 80, 9F) plus DEL; NBSP, U+2028 and the BOM
// are not controls. has_control finds U+0085 in its two-byte UTF-8 form.
TEST(Text, ControlCharacters) {
    for (char32_t c : {0x00, 0x09, 0x1F, 0x7F, 0x80, 0x85, 0x9F}) {
        SCOPED_TRACE(static_cast<unsigned>(c));
        EXPECT_TRUE(is_control(c));
    }
    for (char32_t c : {0x20, 0x7E, 0xA0, 0x2028, 0xFEFF}) {
        SCOPED_TRACE(static_cast<unsigned>(c));
        EXPECT_FALSE(is_control(c));
    }
    EXPECT_TRUE(has_control("tel:1\n2"));
    EXPECT_TRUE(has_control("a\u0085b"));
    EXPECT_FALSE(has_control("mailto:\u00E9l\u00E8ve@example.org"));
}

}  // namespace
}  // namespace vorn::core
