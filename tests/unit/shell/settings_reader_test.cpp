/*
 * Tests for read_settings, which turns settings text into an optional Settings that is empty when
 * the text is rejected. Each valid document is compared whole against the version-0 settings that
 * with() edits through a lambda, so a case names only the members it changes. Each invalid
 * document only has to yield no value. The cases cover the object and array forms of the root, of
 * server profiles and of the window; exact number ranges for counters, version and doubles; strict
 * JSON syntax and UTF-8; repeated keys; and unknown members nested 100 000 deep. A separate test
 * checks that negative zero survives a read and a later write.
 */
#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "shell/settings.h"

namespace vorn::shell {
namespace {

// Settings{} carries version 1 (see DefaultFileReadsAsDefaults), while a document without a
// version reads as version 0, so every expected value starts from here rather than from
// Settings{}.
Settings read_version0() {
    Settings s;
    s.version = 0;
    return s;
}

// Argument order is url, label, last_ok, last_latency_ms, last_opened. The defaults (empty label,
// zero counters) are what an entry giving only its url reads as.
ServerProfile profile(std::string url, std::string label = "", std::uint64_t ok = 0, std::uint64_t latency = 0,
                      std::uint64_t opened = 0) {
    return ServerProfile{std::move(url), std::move(label), ok, latency, opened};
}

// {"a":{"a":...{}...}} with `depth` objects.
std::string nested_objects(std::size_t depth) {
    // For depth 3 the loop adds the prefix twice, then "{}" and two closing braces, giving
    // {"a":{"a":{}}}. Depth must be at least 1, or depth - 1 wraps around.
    std::string text;
    for (std::size_t i = 1; i < depth; ++i) text += R"({"a":)";
    text += "{}";
    text += std::string(depth - 1, '}');
    return text;
}

// name labels failures through SCOPED_TRACE, text is passed to read_settings, and expected is
// compared with operator==.
struct ValidCase {
    const char* name;
    std::string text;
    Settings expected;
};

// A version-0 document's settings with `change` made to them.
template <typename Change>
Settings with(Change change) {
    // Starting from read_version0 keeps version at 0 unless the change sets it, matching a
    // document without a version member.
    Settings s = read_version0();
    change(s);
    return s;
}

TEST(ReadSettings, ValidDocuments) {
    // Among these, 1e-400 underflows and reads as zero, while 1e400 is rejected below. The 64-bit
    // maximum given as a width becomes the nearest double, written here as 18446744073709551615.0.
    const ValidCase cases[] = {
        {"empty object takes every default, version 0", "{}", read_version0()},
        {"array form stopping after auto_open", R"([1, "https://a.example/", false])",
         with([](Settings& s) {
             // Array form is positional (version, active, auto_open, servers, window), and the
             // elements left out keep their defaults.
             s.version = 1;
             s.active = "https://a.example/";
             s.auto_open = false;
         })},
        {"empty array form", "[]", read_version0()},
        {"full array form, nested records as arrays",
         R"([7, "", true, [["https://a/", "A", 1, 2, 3], ["https://b/"]], [1000, 700.5, true, 1.25]])",
         with([](Settings& s) {
             s.version = 7;
             s.servers = {profile("https://a/", "A", 1, 2, 3), profile("https://b/")};
             s.window = {1000, 700.5, true, 1.25};
         })},
        {"members in any order",
         R"({"window":{"zoom":0.75,"height":640,"width":860},"servers":[],"auto_open":true,"version":1})",
         with([](Settings& s) {
             s.version = 1;
             // maximized is absent and stays false even though zoom is given.
             s.window = {860, 640, false, 0.75};
         })},
        {"window with only width and height", R"({"window":{"width":1200,"height":800}})",
         with([](Settings& s) { s.window = {1200, 800, false, 1.0}; })},
        {"window array with only width and height", R"({"window":[1200,800]})",
         with([](Settings& s) { s.window = {1200, 800, false, 1.0}; })},
        {"floating-point members accept any JSON number",
         R"({"window":{"width":-5,"height":1.5E+2,"zoom":-0,"maximized":false}})",
         with([](Settings& s) { s.window = {-5, 150, false, 0.0}; })},
        {"floating-point members accept a 64-bit integer and an exponent",
         R"({"window":{"width":18446744073709551615,"height":1e3,"zoom":1e-400}})",
         with([](Settings& s) { s.window = {18446744073709551615.0, 1000, false, 0.0}; })},
        {"profile in object form with label and counters at their limits",
         R"({"servers":[{"last_opened":18446744073709551615,"url":"https://a/","last_ok":0,)"
         R"("label":"Lyc\u00e9e \"Nord\"\n","last_latency_ms":12}]})",
         with([](Settings& s) {
             s.servers = {profile("https://a/", "Lycée \"Nord\"\n", 0, 12, 18446744073709551615u)};
         })},
        {"largest version", R"({"version":4294967295})",
         with([](Settings& s) { s.version = 4294967295u; })},
        {"unknown members at every level, whatever they hold, even repeated",
         R"({"extra":null,"extra":[1,{"a":[null,true]},"x"],"servers":[{"url":"https://a/","x":{}, "x":-1.5}],)"
         R"("window":{"width":1,"height":2,"note":"z","note":null},"":0})",
         with([](Settings& s) {
             // Unknown members are skipped whatever their type, and may repeat. A repeated known
             // key is rejected in InvalidDocuments.
             s.servers = {profile("https://a/")};
             s.window = {1, 2, false, 1.0};
         })},
        {"escaped key names match", R"({"vers\u0069on":3,"auto\u005fopen":false})", with([](Settings& s) {
             s.version = 3;
             s.auto_open = false;
         })},
        {"entries sharing a url are kept", R"({"servers":[{"url":"https://a/"},{"url":"https://a/"}]})",
         with([](Settings& s) { s.servers = {profile("https://a/"), profile("https://a/")}; })},
        {"the reader does not check the form of addresses", R"({"active":"x","servers":[{"url":""}]})",
         with([](Settings& s) {
             // The reader keeps any string, even an empty url, leaving address checks to its
             // callers.
             s.active = "x";
             s.servers = {profile("")};
         })},
        {"JSON white space around every token and after the value",
         " \t\r\n{ \"version\" :\n1 , \"servers\"\t:[ ] }\r\n \t", with([](Settings& s) { s.version = 1; })},
        {"unknown members nested 60 deep",
         "{\"deep\":" + std::string(60, '[') + std::string(60, ']') + "}", read_version0()},
        {"an unknown member nested 100 000 deep in arrays",
         "{\"deep\":" + std::string(100000, '[') + std::string(100000, ']') + ",\"version\":1}",
         with([](Settings& s) { s.version = 1; })},
        {"an unknown member nested 100 000 deep in objects, inside a server",
         R"({"servers":[{"x":)" + nested_objects(100000) + R"(,"url":"https://a/","label":"A"}],"active":"https://a/"})",
         with([](Settings& s) {
             // The 100 000-deep object is skipped and the members after it still apply to the same
             // server.
             s.active = "https://a/";
             s.servers = {profile("https://a/", "A")};
         })},
        {"escaped characters and accented letters in strings",
         R"({"active":"\u00e9\u20ac\ud83d\ude00\/\t","servers":[{"url":"https://a/","label":"élève"}]})",
         with([](Settings& s) {
             s.active = "é€\U0001F600/\t";
             s.servers = {profile("https://a/", "élève")};
         })},
    };
    // ASSERT_TRUE ends the whole test at the first case that fails to read, and the trace names
    // that case.
    for (const ValidCase& c : cases) {
        SCOPED_TRACE(c.name);
        const auto read = read_settings(c.text);
        ASSERT_TRUE(read.has_value());
        EXPECT_EQ(*read, c.expected);
    }
}

// The JSON numbers -0 and -0.0 are the same number, negative zero, and the
// next save writes it as such.
TEST(ReadSettings, MinusZeroIsNegativeZeroInEveryForm) {
    // The same three values in object form and in array form. In [-0,-0.0,false,-0], the false is
    // maximized and the last -0 is zoom.
    for (const char* text : {R"({"window":{"width":-0,"height":-0.0,"zoom":-0e5}})", R"({"window":[-0,-0.0,false,-0]})"}) {
        SCOPED_TRACE(text);
        const auto read = read_settings(text);
        ASSERT_TRUE(read);
        EXPECT_TRUE(std::signbit(read->window.width));
        EXPECT_TRUE(std::signbit(read->window.height));
        EXPECT_TRUE(std::signbit(read->window.zoom));
        // The writer keeps the sign and adds a fraction, so -0 comes back as -0.0.
        EXPECT_NE(write_settings_text(*read).find("\"width\": -0.0,\n"), std::string::npos);
    }
    // A plain 0 stays positive.
    const auto zero = read_settings(R"({"window":{"width":0,"height":0.0}})");
    ASSERT_TRUE(zero);
    EXPECT_FALSE(std::signbit(zero->window.width));
    EXPECT_FALSE(std::signbit(zero->window.height));
}

TEST(ReadSettings, DefaultFileReadsAsDefaults) {
    // The same bytes the writer produces for Settings{}, so a default file reads back as the
    // defaults, version 1 included.
    const std::string text =
        "{\n  \"version\": 1,\n  \"active\": \"\",\n  \"auto_open\": true,\n  \"servers\": [],\n  \"window\": {\n"
        "    \"width\": 1440.0,\n    \"height\": 920.0,\n    \"maximized\": false,\n    \"zoom\": 1.0\n  }\n}";
    const auto read = read_settings(text);
    ASSERT_TRUE(read);
    EXPECT_EQ(*read, Settings{});
}

// Only space, tab, CR and LF count as white space. The whole string is consumed, embedded NULs
// included. The root must be an object or an array. Counters must be plain non-negative integers
// up to 2^64-1, and version up to 2^32-1. A window needs width and height, an array form has 2 to
// 4 elements, known keys may not repeat, and doubles must stay finite.
TEST(ReadSettings, InvalidDocuments) {
    const struct {
        const char* name;
        std::string text;
    } cases[] = {
        {"empty text", ""},
        {"white space only", " \n"},
        {"byte-order mark", "\xEF\xBB\xBF{}"},
        {"byte-order mark after white space", " \xEF\xBB\xBF{}"},
        {"trailing character", "{} x"},
        {"second value", "{}{}"},
        {"trailing comma after the value", "{},"},
        {"NUL after the value", std::string("{}\0", 3)},
        {"NUL then text after the value", std::string("{}\0garbage", 10)},
        {"raw NUL inside a string", std::string("{\"active\":\"a\0b\"}", 16)},
        {"vertical tab is not JSON white space", "{}\v"},
        {"form feed before the value", "\f{}"},
        {"no-break space after the value", "{}\u00A0"},
        {"comment", "// settings\n{}"},
        {"trailing comma in an object", R"({"version":1,})"},
        {"single quotes", "{'version':1}"},
        {"null document", "null"},
        {"number document", "1"},
        {"string document", "\"{}\""},
        {"unclosed object", R"({"version":1)"},
        // servers
        {"server without url", R"({"servers":[{"label":"a"}]})"},
        {"server url is a number", R"({"servers":[{"url":1}]})"},
        {"server url is null", R"({"servers":[{"url":null}]})"},
        {"server label is null", R"({"servers":[{"url":"https://a/","label":null}]})"},
        {"server as empty array", R"({"servers":[[]]})"},
        {"server array too long", R"({"servers":[["https://a/","",0,0,0,0]]})"},
        {"server as a string", R"({"servers":["https://a/"]})"},
        {"servers null", R"({"servers":null})"},
        {"servers as an object", R"({"servers":{}})"},
        {"url given twice", R"({"servers":[{"url":"https://a/","url":"https://a/"}]})"},
        // counters
        {"counter with a fraction", R"({"servers":[{"url":"https://a/","last_ok":1.5}]})"},
        {"negative counter", R"({"servers":[{"url":"https://a/","last_ok":-1}]})"},
        {"counter with an exponent", R"({"servers":[{"url":"https://a/","last_ok":1e3}]})"},
        {"null counter", R"({"servers":[{"url":"https://a/","last_ok":null}]})"},
        {"counter written 1.0", R"({"servers":[{"url":"https://a/","last_latency_ms":1.0}]})"},
        {"counter written -0", R"({"servers":[{"url":"https://a/","last_opened":-0}]})"},
        {"counter above 64 bits", R"({"servers":[{"url":"https://a/","last_opened":18446744073709551616}]})"},
        {"counter as a string", R"({"servers":[{"url":"https://a/","last_ok":"1"}]})"},
        {"counter in array form with a fraction", R"({"servers":[["https://a/","",0.5]]})"},
        // version
        {"version above 32 bits", R"({"version":4294967296})"},
        {"negative version", R"({"version":-1})"},
        {"version with a fraction", R"({"version":1.0})"},
        {"null version", R"({"version":null})"},
        {"version as a string", R"({"version":"1"})"},
        {"version as a boolean", R"({"version":true})"},
        // other root members
        {"active as a number", R"({"active":1})"},
        {"active null", R"({"active":null})"},
        {"auto_open as a string", R"({"auto_open":"true"})"},
        {"auto_open as a number", R"({"auto_open":1})"},
        {"auto_open null", R"({"auto_open":null})"},
        {"record key given twice", R"({"active":"","active":""})"},
        {"root array too long", R"([1,"",true,[],[1,2],0])"},
        {"root array with a null", R"([null])"},
        // window
        {"window as an empty object", R"({"window":{}})"},
        {"window without height", R"({"window":{"width":1200}})"},
        {"window without width", R"({"window":{"height":800,"zoom":1}})"},
        {"window as an empty array", R"({"window":[]})"},
        {"window array with only width", R"({"window":[1200]})"},
        {"window array too long", R"({"window":[1,2,false,1,5]})"},
        {"window null", R"({"window":null})"},
        {"width as a string", R"({"window":{"width":"1200","height":800}})"},
        {"zoom null", R"({"window":{"width":1,"height":2,"zoom":null}})"},
        {"maximized as a number", R"({"window":{"width":1,"height":2,"maximized":0}})"},
        {"zoom given twice", R"({"window":{"width":1,"height":2,"zoom":1,"zoom":1}})"},
        {"width given twice with the same value", R"({"window":{"width":1,"width":1,"height":2}})"},
        {"width beyond the doubles", R"({"window":{"width":1e400,"height":2}})"},
        {"negative height beyond the doubles", R"({"window":{"width":1,"height":-1e400}})"},
        {"number form not in JSON", R"({"window":{"width":.5,"height":2}})"},
        {"leading plus", R"({"window":{"width":+1,"height":2}})"},
        {"leading zero", R"({"version":01})"},
        // text
        {"truncated UTF-8 in a string", "{\"active\":\"\xC3\"}"},
        {"overlong UTF-8 in a string", "{\"active\":\"\xC0\xAF\"}"},
        {"surrogate in UTF-8", "{\"active\":\"\xED\xA0\x80\"}"},
        {"invalid UTF-8 in an unknown member", "{\"x\":\"\xFF\"}"},
        {"invalid UTF-8 in a key", "{\"\xFF\":1}"},
        {"lone surrogate escape", R"({"active":"\ud800"})"},
        {"raw tab inside a string", "{\"active\":\"a\tb\"}"},
        {"raw line feed inside a string", "{\"active\":\"a\nb\"}"},
        {"unknown escape", R"({"active":"\x41"})"},
        // limits
        {"an unknown member 100 000 deep left open", "{\"deep\":" + std::string(100000, '[') + "}"},
        {"a fault 100 000 deep in an unknown member",
         "{\"deep\":" + std::string(100000, '[') + "01" + std::string(100000, ']') + "}"},
        {"a server holding only a deep unknown member", R"({"servers":[{"x":)" + nested_objects(100000) + "}]}"},
        {"unterminated deep nesting", std::string(100000, '[')},
    };
    // EXPECT_FALSE lets every case run even after one is accepted.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(read_settings(c.text).has_value());
    }
}

}  // namespace
}  // namespace vorn::shell
