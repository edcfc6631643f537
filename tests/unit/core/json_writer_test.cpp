/*
 * Checks the JSON output helpers: string escaping, the text form of doubles, and JsonWriter's
 * chained calls building compact documents. Fixed cases pin exact forms, then random bit patterns
 * check that finite values read back to the same bits and as floats.
 */
#include "core/json_writer.h"

#include <bit>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <random>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace vorn::core {
namespace {

TEST(JsonWriter, StringEscapes) {
    const struct {
        std::string_view in, out;
    } cases[] = {
        {"", R"("")"},
        {"plain / slash", R"("plain / slash")"},
        {"say \"hi\"", R"("say \"hi\"")"},
        {"back\\slash", R"("back\\slash")"},
        {"\b\t\n\f\r", R"("\b\t\n\f\r")"},
        {std::string_view("\0\x01\x0b\x1f", 4), R"("\u0000\u0001\u000b\u001f")"},
        {"\x7f", "\"\x7f\""},                          // DEL is not escaped
        {"\u00E9t\u00E9 \u20AC", "\"\u00E9t\u00E9 \u20AC\""},  // non-ASCII written as UTF-8
        {"<\u2028>", "\"<\u2028>\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.out);
        EXPECT_EQ(json_string(c.in), c.out);
    }
}

TEST(JsonWriter, DoubleForms) {
    const struct {
        double value;
        std::string_view text;
    } cases[] = {
        {1440.0, "1440.0"},
        {920.0, "920.0"},
        {1.0, "1.0"},
        {1.1, "1.1"},
        {0.5, "0.5"},
        {0.0, "0.0"},
        {-0.0, "-0.0"},
        {-860.25, "-860.25"},
        {123456.789, "123456.789"},
        {100000.0, "100000.0"},
        {1e15, "1000000000000000.0"},
        {9007199254740993.0, "9007199254740992.0"},
        {1e16, "1e16"},
        {1.5e17, "1.5e17"},
        {1e300, "1e300"},
        {0.0001, "0.0001"},
        {0.00001234, "0.00001234"},
        {1e-6, "1e-6"},
        {1.5e-7, "1.5e-7"},
        {5e-324, "5e-324"},
        {std::numeric_limits<double>::max(), "1.7976931348623157e308"},
        {-std::numeric_limits<double>::max(), "-1.7976931348623157e308"},
        {std::numeric_limits<double>::infinity(), "null"},
        {std::numeric_limits<double>::quiet_NaN(), "null"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(format_double(c.value), c.text);
    }
}

TEST(JsonWriter, DoublesReadBackExactlyAsJsonNumbers) {
    // A fixed seed keeps runs repeatable. Bits are compared, not values, so -0.0 against 0.0
    // counts; is_number_float fails if a whole value were written without '.' or an exponent,
    // since the parser would then read an integer.
    std::mt19937_64 random(20240611);
    for (int i = 0; i < 20000; ++i) {
        const double value = std::bit_cast<double>(random());
        if (!std::isfinite(value)) continue;
        const std::string text = format_double(value);
        const auto parsed = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
        ASSERT_TRUE(parsed.is_number()) << text;
        EXPECT_EQ(std::bit_cast<std::uint64_t>(std::strtod(text.c_str(), nullptr)), std::bit_cast<std::uint64_t>(value))
            << text;
        // Whole numbers never look like integers.
        EXPECT_TRUE(parsed.is_number_float()) << text;
    }
}

// Commas and colons come from the writer's own state, with no spaces; integer takes the full
// unsigned 64-bit range and number(2.0) keeps ".0".
TEST(JsonWriter, CompactDocument) {
    JsonWriter w;
    w.begin_object()
        .key("a").begin_array().integer(1).boolean(true).null().string("x\n").end_array()
        .key("b").begin_object().end_object()
        .key("c").number(1.5)
        .key("d").begin_array().end_array()
        .key("e").begin_object().key("f").integer(18446744073709551615u).key("g").number(2.0).end_object()
        .end_object();
    EXPECT_EQ(w.text(), R"({"a":[1,true,null,"x\n"],"b":{},"c":1.5,"d":[],"e":{"f":18446744073709551615,"g":2.0}})");
}

TEST(JsonWriter, TopLevelScalar) {
    JsonWriter w;
    w.string("Réglages indisponibles.");
    EXPECT_EQ(w.text(), "\"Réglages indisponibles.\"");
}

}  // namespace
}  // namespace vorn::core
