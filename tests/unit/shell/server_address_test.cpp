#include "shell/server_address.h"

#include <gtest/gtest.h>

namespace vorn::shell {
namespace {

const std::string EMPTY = "Indiquez l\u2019adresse Web de votre institution.";
const std::string INVALID = "Adresse de serveur invalide.";
const std::string NOT_HTTPS = "Utilisez une adresse HTTPS sans identifiant, paramètre ni fragment.";
const std::string NO_SERVER = "Aucun serveur n\u2019est encore configuré.";

struct Accepted {
    std::string_view typed;
    std::string_view key;
};

const Accepted ACCEPTED[] = {
    {"vorn.example", "https://vorn.example/"},
    {"  vorn.example \t\r\n", "https://vorn.example/"},
    {"\u00A0\u3000vorn.example\u2029", "https://vorn.example/"},
    {"vorn.example:8443", "https://vorn.example:8443/"},
    {"localhost", "https://localhost/"},
    {"127.0.0.1", "https://127.0.0.1/"},
    {"https://127.0.0.1:3000", "https://127.0.0.1:3000/"},
    {"vorn.example/agenda/", "https://vorn.example/"},
    {"vorn.example/agenda/index.html", "https://vorn.example/"},
    {"HTTPS://VORN.Example:443/Agenda", "https://vorn.example/"},
    {"vorn.example:443", "https://vorn.example/"},
    {"vorn.example:00443", "https://vorn.example/"},
    {"vorn.example:", "https://vorn.example/"},
    {"@vorn.example", "https://vorn.example/"},          // empty user information
    {"https://@vorn.example/", "https://vorn.example/"},
    {"[::1]", "https://[::1]/"},
    {"https://[2001:DB8:0:0:0:0:0:1]:8443/x", "https://[2001:db8::1]:8443/"},
    {"[0:0:0:0:0:ffff:7f00:1]", "https://[::ffff:7f00:1]/"},
    {"vorn.example.", "https://vorn.example./"},         // the final dot stays
    {"vorn.\nexample", "https://vorn.example/"},         // tab and line feed are removed by the parser
    {"vorn\t.exam\r\nple/", "https://vorn.example/"},
    {"\u00E9cole.example", "https://xn--cole-9oa.example/"},
    {"B\u00FCcher.Example", "https://xn--bcher-kva.example/"},
    {"fa\u00DF.de", "https://xn--fa-hia.de/"},           // non-transitional processing
    {"\uFF58\uFF4E--n3h.example", "https://xn--n3h.example/"},  // fullwidth letters mapped to a valid "xn--" label
    {"0x7f.1", "https://127.0.0.1/"},                     // IPv4 number forms
    {"2130706433", "https://127.0.0.1/"},
    {"0177.0.0.01", "https://127.0.0.1/"},
    {"192.168.1", "https://192.168.0.1/"},
};

TEST(NormalizeServerUrl, Accepted) {
    for (const auto& c : ACCEPTED) {
        SCOPED_TRACE(testing::PrintToString(std::string(c.typed)));
        const auto url = normalize_server_url(c.typed);
        ASSERT_TRUE(url.ok()) << url.error();
        EXPECT_EQ(url->href(), c.key);
        EXPECT_EQ(url->path(), "/");
    }
}

TEST(NormalizeServerUrl, Refused) {
    const struct {
        std::string_view typed;
        const std::string& error;
    } cases[] = {
        {"", EMPTY},
        {"   ", EMPTY},
        {" \t\u00A0\u00A0\n", EMPTY},
        {"\u2028\u3000", EMPTY},
        {"http://vorn.example", NOT_HTTPS},
        {"HTTP://vorn.example", NOT_HTTPS},
        {"ftp://vorn.example", NOT_HTTPS},
        {"wss://vorn.example", NOT_HTTPS},
        {"user@vorn.example", NOT_HTTPS},
        {"https://user:secret@vorn.example", NOT_HTTPS},
        {":secret@vorn.example", NOT_HTTPS},
        {"vorn.example?", NOT_HTTPS},
        {"vorn.example/#", NOT_HTTPS},
        {"vorn.example/?a=1", NOT_HTTPS},
        {"vorn.example#agenda", NOT_HTTPS},
        {"https://vorn.example/?", NOT_HTTPS},
        // "://" in the query: no scheme is added, and the text is no absolute URL.
        {"vorn.example/login?next=https://other.example/", INVALID},
        {"vorn example", INVALID},
        {"vorn.example:65536", INVALID},
        {"vorn.example:99999999", INVALID},
        {"vorn.example:8a", INVALID},
        {"[::1", INVALID},
        {"https://", INVALID},
        {"://vorn.example", INVALID},
        {"vorn%.example", INVALID},
        {"256.256.256.256", INVALID},
        // A label whose mapping gives an invalid "xn--" label (U+216B is "xii").
        {"xn--ls8h_\u216B.example", INVALID},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::string(c.typed)));
        const auto url = normalize_server_url(c.typed);
        ASSERT_FALSE(url.ok()) << "gave " << url->href();
        EXPECT_EQ(url.error(), c.error);
    }
}

TEST(HostLabel, HostAndExplicitPort) {
    const struct {
        std::string_view typed;
        std::string_view label;
    } cases[] = {
        {"vorn.example", "vorn.example"},
        {"vorn.example:443", "vorn.example"},
        {"vorn.example:8443", "vorn.example:8443"},
        {"[2001:db8::1]", "[2001:db8::1]"},
        {"https://[2001:db8:0::1]:8443/", "[2001:db8::1]:8443"},
        {"\u00E9cole.example", "xn--cole-9oa.example"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        const auto url = normalize_server_url(c.typed);
        ASSERT_TRUE(url.ok());
        EXPECT_EQ(host_label(*url), c.label);
    }
    // Without a host, the whole address.
    const auto no_host = core::Url::parse("mailto:agenda@vorn.example");
    ASSERT_TRUE(no_host);
    EXPECT_EQ(host_label(*no_host), "mailto:agenda@vorn.example");
}

TEST(IsCanonicalUrl, EveryProducedKeyIsCanonical) {
    for (const auto& c : ACCEPTED) {
        SCOPED_TRACE(c.key);
        EXPECT_TRUE(is_canonical_url(c.key));
    }
}

TEST(IsCanonicalUrl, OtherTextsAreNot) {
    for (std::string_view text : {
             " https://vorn.example/", "https://vorn.example/ ", "https://Vorn.example/", "HTTPS://vorn.example/",
             "https://vorn.example/agenda", "https://vorn.example:443/", "https://vorn.example", "vorn.example",
             "http://vorn.example/", "https://[0::1]/", "https://\u00E9cole.example/", "https://vorn.example/?", "",
         }) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(is_canonical_url(text));
    }
}

TEST(ActiveServerUrl, EmptyMeansNoServer) {
    const auto none = active_server_url("");
    ASSERT_FALSE(none.ok());
    EXPECT_EQ(none.error(), NO_SERVER);

    const auto active = active_server_url("https://vorn.example:8443/");
    ASSERT_TRUE(active.ok());
    EXPECT_EQ(active->href(), "https://vorn.example:8443/");

    // A stored text that is not empty goes through the normalisation, refusals included.
    const auto blank = active_server_url(" ");
    ASSERT_FALSE(blank.ok());
    EXPECT_EQ(blank.error(), EMPTY);
    const auto plain = active_server_url("http://vorn.example/");
    ASSERT_FALSE(plain.ok());
    EXPECT_EQ(plain.error(), NOT_HTTPS);
}

}  // namespace
}  // namespace vorn::shell
