// What the web-platform-tests data does not show well: form decoding and
// encoding, origin comparison, the setters, invalid UTF-8 input, the
// application's own schemes and domain-to-ASCII edge cases.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/url.h"

namespace {

using vorn::core::domain_to_ascii;
using vorn::core::form_urlencode;
using vorn::core::parse_form_urlencoded;
using vorn::core::same_origin;
using vorn::core::Url;
using Pairs = std::vector<std::pair<std::string, std::string>>;

Url parse_ok(std::string_view text, const Url* base = nullptr) {
    auto url = Url::parse(text, base);
    EXPECT_TRUE(url.has_value()) << text;
    return url.value_or(*Url::parse("invalid:"));
}

// ---- application/x-www-form-urlencoded ----

struct FormCase {
    const char* input;
    Pairs expected;
};

TEST(FormParsing, GivesThePairsInOrder) {
    const FormCase cases[] = {
        {"a=1&b=2", {{"a", "1"}, {"b", "2"}}},
        {"a+b=c+d%2B", {{"a b", "c d+"}}},
        {"&&name&=&x=", {{"name", ""}, {"", ""}, {"x", ""}}},
        {"a=b=c", {{"a", "b=c"}}},
        {"a%26b=c%3Dd", {{"a&b", "c=d"}}},
        {"%C3%A9=%E2%82%AC", {{"\xC3\xA9", "\xE2\x82\xAC"}}},
        // Escapes that are not two hex digits stay as they are.
        {"%41%zz%4=%", {{"A%zz%4", "%"}}},
        // Bytes that are not UTF-8 become U+FFFD, escaped or not.
        {"%E9%C3=\xFF", {{"\xEF\xBF\xBD\xEF\xBF\xBD", "\xEF\xBF\xBD"}}},
        {"", {}},
        {"=", {{"", ""}}},
    };
    for (const FormCase& c : cases) {
        SCOPED_TRACE(c.input);
        EXPECT_EQ(parse_form_urlencoded(c.input), c.expected);
    }
}

TEST(UrlForm, EncodesForAFormBody) {
    EXPECT_EQ(form_urlencode("a b&c=d/\xC3\xA9*-._~!'()"), "a+b%26c%3Dd%2F%C3%A9*-._%7E%21%27%28%29");
    EXPECT_EQ(form_urlencode("+%"), "%2B%25");
    EXPECT_EQ(form_urlencode("\xFF"), "%EF%BF%BD");
    EXPECT_EQ(form_urlencode(""), "");
}

TEST(UrlForm, EncodedPairsReadBackUnchanged) {
    const Pairs pairs = {{"na me", "v&l=u+e"}, {"", "\xE2\x82\xAC"}, {"%41", ""}};
    std::string query;
    for (const auto& [name, value] : pairs) {
        if (!query.empty()) query += "&";
        query += form_urlencode(name) + "=" + form_urlencode(value);
    }
    EXPECT_EQ(parse_form_urlencoded(query), pairs);
}

// ---- Origins ----

struct OriginCase {
    const char* a;
    const char* b;
    bool same;
};

TEST(Origins, CompareByTupleOnly) {
    const OriginCase cases[] = {
        {"https://a.example/x", "https://a.example:443/y?q", true},
        {"https://A.EXAMPLE/", "https://a.example/", true},
        {"blob:https://a.example/id", "https://a.example/", true},
        {"https://a.example/", "http://a.example/", false},
        {"https://a.example/", "https://a.example:8443/", false},
        {"https://a.example/", "https://b.example/", false},
        {"wss://a.example/", "https://a.example/", false},
        // Opaque origins equal nothing, not even the same URL's.
        {"data:,x", "data:,x", false},
        {"file:///tmp/a", "file:///tmp/a", false},
        {"vorn://localhost/app/", "vorn://localhost/app/", false},
        {"blob:vorn://localhost/x", "blob:vorn://localhost/x", false},
    };
    for (const OriginCase& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " / " + c.b);
        const Url a = parse_ok(c.a);
        const Url b = parse_ok(c.b);
        EXPECT_EQ(same_origin(a.origin(), b.origin()), c.same);
        EXPECT_EQ(same_origin(b.origin(), a.origin()), c.same);
    }
}

TEST(UrlOrigin, Serialises) {
    EXPECT_EQ(parse_ok("https://h.example:8443/a").origin().serialize(), "https://h.example:8443");
    EXPECT_EQ(parse_ok("HTTP://h.example:80/a").origin().serialize(), "http://h.example");
    EXPECT_EQ(parse_ok("https://[::1]/").origin().serialize(), "https://[::1]");
    EXPECT_EQ(parse_ok("mailto:a@b.example").origin().serialize(), "null");
    EXPECT_TRUE(parse_ok("vorn://localhost/").origin().opaque);
}

// ---- Setters and the accessors' null against empty ----

TEST(UrlSetters, ShapeTheSerialisation) {
    Url url = parse_ok("https://h.example/a/b?x=1#frag");
    url.set_path_root();
    EXPECT_EQ(url.href(), "https://h.example/?x=1#frag");
    url.set_query(std::nullopt);
    EXPECT_EQ(url.href(), "https://h.example/#frag");
    url.set_fragment(std::nullopt);
    EXPECT_EQ(url.href(), "https://h.example/");
    url.set_query("");
    url.set_fragment("");
    EXPECT_EQ(url.href(), "https://h.example/?#");
    EXPECT_EQ(url.query(), std::optional<std::string>(""));
    EXPECT_EQ(url.search(), "");
    EXPECT_EQ(url.hash(), "");
    url.set_query("y=2");
    url.set_fragment("top");
    EXPECT_EQ(url.href(), "https://h.example/?y=2#top");
}

TEST(UrlAccessors, KeepNoQueryApartFromAnEmptyOne) {
    const Url none = parse_ok("https://h.example/");
    const Url empty = parse_ok("https://h.example/?#");
    EXPECT_FALSE(none.query().has_value());
    EXPECT_FALSE(none.fragment().has_value());
    EXPECT_EQ(empty.query(), std::optional<std::string>(""));
    EXPECT_EQ(empty.fragment(), std::optional<std::string>(""));
    EXPECT_NE(none, empty);
    EXPECT_EQ(empty.href(), "https://h.example/?#");
}

// ---- Input that is not UTF-8 ----

TEST(UrlInput, InvalidUtf8ReadsAsReplacementCharacters) {
    // One U+FFFD for each maximal invalid subsequence, as a browser decodes.
    EXPECT_EQ(parse_ok("https://h/\xFF\xFE?\xC3#\xE2\x82").href(),
              "https://h/%EF%BF%BD%EF%BF%BD?%EF%BF%BD#%EF%BF%BD");
    EXPECT_EQ(parse_ok("https://h/\xED\xA0\x80").pathname(), "/%EF%BF%BD%EF%BF%BD%EF%BF%BD");
    EXPECT_EQ(parse_ok("https://h/\xF0\x9F\x92x").pathname(), "/%EF%BF%BDx");
    EXPECT_EQ(parse_ok("vorn-agenda:\xC0\xAF").path(), "%EF%BF%BD%EF%BF%BD");
    // U+FFFD is not allowed in a domain.
    EXPECT_FALSE(Url::parse("https://a\xFF.example/").has_value());
}

TEST(UrlInput, EmbeddedNulIsPartOfTheInput) {
    const std::string text("https://h/a\0b", 13);
    EXPECT_EQ(parse_ok(text).pathname(), "/a%00b");
    EXPECT_FALSE(Url::parse(std::string("https://h\0st/", 13)).has_value());
}

// ---- The application's schemes and the other non-special ones ----

struct ComponentsCase {
    const char* input;
    const char* scheme;
    std::optional<std::string> host;
    const char* path;
    std::optional<std::string> query;
    bool opaque_path;
};

TEST(NonSpecialSchemes, ParseAsTheStandardSays) {
    const ComponentsCase cases[] = {
        {"vorn://localhost/app/index.html?x=1#top", "vorn", "localhost", "/app/index.html", "x=1", false},
        // An opaque host keeps its case; only the scheme is lowered.
        {"VORN-Agenda://Event/42", "vorn-agenda", "Event", "/42", std::nullopt, false},
        {"vorn-agenda:open?id=3", "vorn-agenda", std::nullopt, "open", "id=3", true},
        {"about:blank", "about", std::nullopt, "blank", std::nullopt, true},
        {"mailto:Someone@Example.com?subject=Hi there", "mailto", std::nullopt, "Someone@Example.com",
         "subject=Hi%20there", true},
        {"tel:+33 1 23", "tel", std::nullopt, "+33 1 23", std::nullopt, true},
        {"data:text/html,<b>x</b>", "data", std::nullopt, "text/html,<b>x</b>", std::nullopt, true},
        {"vorn:/a/../b/./c", "vorn", std::nullopt, "/b/c", std::nullopt, false},
    };
    for (const ComponentsCase& c : cases) {
        SCOPED_TRACE(c.input);
        const Url url = parse_ok(c.input);
        EXPECT_EQ(url.scheme(), c.scheme);
        EXPECT_EQ(url.host(), c.host);
        EXPECT_EQ(url.path(), c.path);
        EXPECT_EQ(url.query(), c.query);
        EXPECT_EQ(url.has_opaque_path(), c.opaque_path);
        EXPECT_FALSE(url.is_special());
        EXPECT_EQ(url.origin().serialize(), "null");
    }
}

// ---- Relative resolution as the shell uses it ----

TEST(UrlResolution, JoinsPathsToAServerUrl) {
    const Url server = parse_ok("https://h.example:8443/");
    EXPECT_EQ(parse_ok("mobile/setup/", &server).href(), "https://h.example:8443/mobile/setup/");
    const Url page = parse_ok("https://h.example/a/b?q#f");
    EXPECT_EQ(parse_ok("/dashboard/", &page).href(), "https://h.example/dashboard/");
    EXPECT_EQ(parse_ok("..%2F..%2e/x?y#z", &page).href(), "https://h.example/a/..%2F..%2e/x?y#z");
    EXPECT_EQ(parse_ok("%2e%2E/x", &page).href(), "https://h.example/x");
}

TEST(UrlResolution, AnOpaquePathBaseTakesOnlyFragments) {
    const Url base = parse_ok("vorn-agenda:open?id=3");
    EXPECT_FALSE(Url::parse("?x", &base).has_value());
    EXPECT_FALSE(Url::parse("other", &base).has_value());
    EXPECT_EQ(parse_ok("#x", &base).href(), "vorn-agenda:open?id=3#x");
}

// ---- Domain to ASCII ----

struct DomainCase {
    const char* input;
    std::optional<std::string> expected;
};

TEST(DomainToAscii, FollowsUts46AsTheUrlStandardRunsIt) {
    const DomainCase cases[] = {
        {"ExAmple.COM", "example.com"},
        {"fa\xC3\x9F.de", "xn--fa-hia.de"},  // non-transitional: ß stays
        {"XN--N3H", "xn--n3h"},
        {"a\xE3\x80\x82" "b", "a.b"},  // U+3002 separates labels
        {"a..b.", "a..b."},
        // Hyphens anywhere (CheckHyphens is off), ASCII or not.
        {"ab--c", "ab--c"},
        {"-a-", "-a-"},
        {"fa\xC3\x9F-", "xn--fa--6ka"},
        {"-\xE2\x98\x83-", "xn-----fsx"},
        // Symbols UTS 46 allows although IDNA2008 does not.
        {"\xE2\x98\x83.net", "xn--n3h.net"},
        {"\xD7\x90\xE2\x98\x83\xD7\x91", "xn--4dbc938v"},
        // ... next to deviation characters, which stay.
        {"\xC3\x9F\xE2\x98\x83", "xn--zca031q"},
        {"\xE2\x98\x83-\xC3\x9F", "xn----qfa636z"},
        // ... with joiners checked: ZWJ only after a virama.
        {"\xE2\x98\x83\xE2\x80\x8D", std::nullopt},
        {"\xE0\xA4\x95\xE0\xA5\x8D\xE2\x80\x8D\xE2\x98\x83", "xn--11b6iy14eoof"},
        // ASCII punctuation is allowed without the STD3 rules.
        {"\xC3\xA9,", "xn--,-9fa"},
        // ... still under the Bidi rules: an RTL label must not end in a symbol.
        {"\xD7\x90\xE2\x98\x83", std::nullopt},
        {"\xD7\x90\xD7\x91--\xD7\x92", "xn-----uldeh"},
        {"\xD7\x90\xD7\x91-", std::nullopt},
        // A leading combining mark, even one IDNA2008 disallows.
        {"\xE2\x83\x90" "a", std::nullopt},
        {"a\xE2\x83\x90", "xn--a-zrn"},
        // Invalid or pointless Punycode.
        {"xn--pokxncvks", std::nullopt},
        {"xn--", std::nullopt},
        {"xn--abc-", std::nullopt},
        // "xn--" labels made by the mapping are checked too.
        {"xn--ls8h_\xE2\x85\xAB.example", std::nullopt},  // U+216B maps to "xii"
        {"\xEF\xBD\x98\xEF\xBD\x8E--a.test", std::nullopt},  // fullwidth "xn"
        {"\xEF\xBD\x98\xEF\xBD\x8E--.test", std::nullopt},
        {"\xEF\xBD\x98\xEF\xBD\x8E--n3h.test", "xn--n3h.test"},
        {"\xE2\x85\xA9n--zca.test", "xn--zca.test"},  // U+2169 maps to "x"
        {"xn--\xC3\xBC.test", std::nullopt},  // an "xn--" label with other code points
        {"\xEF\xBD\x98\xEF\xBD\x8E--\xC3\x9F.test", std::nullopt},
        {"\xEF\xB7\x90zyx.com", std::nullopt},  // U+FDD0 is disallowed
        {"\xC2\xAD", std::nullopt},  // ignored code points only: empty result
        {"", std::nullopt},
    };
    for (const DomainCase& c : cases) {
        SCOPED_TRACE(c.input);
        EXPECT_EQ(domain_to_ascii(c.input), c.expected);
    }
}

TEST(DomainToAsciiStrict, AddsStd3RulesAndDnsLengths) {
    EXPECT_EQ(domain_to_ascii("a_b.com"), "a_b.com");
    EXPECT_FALSE(domain_to_ascii("a_b.com", true).has_value());
    EXPECT_FALSE(domain_to_ascii("\xC3\xA9,", true).has_value());
    EXPECT_FALSE(domain_to_ascii("a\xE2\x89\xA0" "b", true).has_value());  // U+2260
    EXPECT_EQ(domain_to_ascii("\xC3\xA9.com", true), "xn--9ca.com");
    const std::string long_label(64, 'a');
    EXPECT_EQ(domain_to_ascii(long_label + ".com"), long_label + ".com");
    EXPECT_FALSE(domain_to_ascii(long_label + ".com", true).has_value());
    EXPECT_FALSE(domain_to_ascii("a..b", true).has_value());
    EXPECT_EQ(domain_to_ascii("Example.com.", true), "example.com.");
}

}  // namespace
