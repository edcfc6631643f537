// The discovery answer: the strict reading of the body and the evaluation
// table.

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "net/discovery_answer.h"

namespace vorn::net {
namespace {

// The smallest body that passes every check and gives the verified message.
constexpr const char* GOOD = R"({"service":"vorn-web","reachable":true,"backend_reachable":true})";

// nested(3) is "[[[]]]": depth arrays, each inside the one before.
std::string nested(int depth) { return std::string(depth, '[') + std::string(depth, ']'); }

// A body must be exactly one JSON value, of any type. Only space, tab, CR and LF may surround it.
// Up to 127 levels of nesting are accepted and 128 are refused, for arrays and objects alike. A
// byte-order mark, form feed, no-break space, comment, trailing comma, invalid UTF-8 or lone
// surrogate escape is refused.
TEST(ParseDiscoveryBody, AcceptsExactlyOneJsonDocument) {
    struct Case {
        const char* name;
        std::string body;
        bool accepted;
    };
    const Case cases[] = {
        {"an object", GOOD, true},
        {"JSON white space around it", std::string(" \t\r\n") + GOOD + "\n \t\r", true},
        {"null", "null", true},
        {"a number", "12.5e3", true},
        {"a string", R"("vorn-web")", true},
        {"an array", "[1,{\"a\":[]}]", true},
        {"127 levels", nested(127), true},
        {"128 levels", nested(128), false},
        {"128 levels of objects", [] {
             std::string text;
             // Builds {"a":{"a":...1}} with 128 objects, closed by 128 braces.
             for (int i = 0; i < 128; ++i) text += "{\"a\":";
             return text + "1" + std::string(128, '}');
         }(), false},
        {"an empty body", "", false},
        {"white space only", " \n", false},
        {"a byte-order mark", "\xEF\xBB\xBF" + std::string(GOOD), false},
        {"a form feed around it", std::string("\f") + GOOD, false},
        {"a no-break space after it", std::string(GOOD) + "\xC2\xA0", false},
        {"a second document", std::string(GOOD) + GOOD, false},
        {"a character after it", std::string(GOOD) + "x", false},
        {"a comment", std::string("/* */") + GOOD, false},
        {"cut short", R"({"service":"vorn-web",)", false},
        {"an HTML page", "<!doctype html><html></html>", false},
        {"invalid UTF-8 in a string", "{\"service\":\"\xFF\"}", false},
        {"a lone surrogate escape", R"({"service":"\ud800"})", false},
        {"a trailing comma", R"({"reachable":true,})", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(parse_discovery_body(c.body).has_value(), c.accepted);
    }
    // An accepted object can be read by key.
    EXPECT_EQ(parse_discovery_body(GOOD)->at("service"), "vorn-web");
}

// The checks run in order. First, no answer gives ERR_NO_DISCOVERY, whatever the status. Next, a
// body that is not an object whose service is exactly "vorn-web" or "zelk-web" (case and spaces
// count; escapes are decoded first), with reachable the boolean true, gives ERR_NOT_VORN_WEB, even
// under a failure status. Next, a failure status, or a backend_reachable that is not the boolean
// true, gives ERR_BACKEND_DOWN with web_ok set. Otherwise the connection is verified, and any
// latency above 2500 ms gives the slow message.
TEST(EvaluateDiscovery, FirstConditionThatHoldsDecides) {
    const std::string no_discovery(ERR_NO_DISCOVERY);
    const std::string not_vorn(ERR_NOT_VORN_WEB);
    const std::string backend_down(ERR_BACKEND_DOWN);
    struct Case {
        const char* name;
        bool success;
        std::optional<std::string> body;  // nullopt: no discovery answer
        // Copied unchanged into the diagnostic in every case, including the failure cases.
        std::uint64_t latency_ms;
        bool web_ok;
        bool backend_ok;
        std::string message;
    };
    const Case cases[] = {
        {"no answer: no discovery answer", true, std::nullopt, 17, false, false, no_discovery},
        {"no answer under a failure status", false, std::nullopt, 17, false, false, no_discovery},
        {"not a VORN web: another service", true, R"({"service":"other-web","reachable":true,"backend_reachable":true})", 5,
         false, false, not_vorn},
        {"not a VORN web: service in another case", true,
         R"({"service":"Vorn-web","reachable":true,"backend_reachable":true})", 5, false, false, not_vorn},
        {"not a VORN web: service with a trailing space", true,
         R"({"service":"vorn-web ","reachable":true,"backend_reachable":true})", 5, false, false, not_vorn},
        {"not a VORN web: service not a string", true, R"({"service":1,"reachable":true,"backend_reachable":true})", 5, false,
         false, not_vorn},
        {"not a VORN web: service missing", true, R"({"reachable":true,"backend_reachable":true})", 5, false, false, not_vorn},
        {"not a VORN web: null", true, "null", 5, false, false, not_vorn},
        {"not a VORN web: an array", true, R"([{"service":"vorn-web","reachable":true,"backend_reachable":true}])", 5, false,
         false, not_vorn},
        {"not a VORN web: a number", true, "1", 5, false, false, not_vorn},
        {"not a VORN web: a string", true, R"("vorn-web")", 5, false, false, not_vorn},
        {"not a VORN web under a failure status", false, R"({"service":"x"})", 5, false, false, not_vorn},
        {"service written with escapes", true,
         R"({"service":"vorn\u002dweb","reachable":true,"backend_reachable":true})", 5, true, true,
         "Connexion vérifiée en 5 ms."},
        {"not reachable: reachable as a string", true, R"({"service":"vorn-web","reachable":"true","backend_reachable":true})",
         5, false, false, not_vorn},
        {"not reachable: reachable as 1", true, R"({"service":"vorn-web","reachable":1,"backend_reachable":true})", 5, false,
         false, not_vorn},
        {"not reachable: reachable null", true, R"({"service":"vorn-web","reachable":null,"backend_reachable":true})", 5,
         false, false, not_vorn},
        {"not reachable: reachable false", true, R"({"service":"vorn-web","reachable":false,"backend_reachable":true})", 5,
         false, false, not_vorn},
        {"not reachable: reachable missing", true, R"({"service":"zelk-web","backend_reachable":true})", 5, false, false,
         not_vorn},
        {"backend down: backend_reachable false", true, R"({"service":"vorn-web","reachable":true,"backend_reachable":false})", 30, true,
         false, backend_down},
        {"backend down: backend_reachable missing", true, R"({"service":"vorn-web","reachable":true})", 30, true, false,
         backend_down},
        {"backend down: backend_reachable as a string", true,
         R"({"service":"vorn-web","reachable":true,"backend_reachable":"true"})", 30, true, false, backend_down},
        {"backend down: 503 with a good body", false, GOOD, 30, true, false, backend_down},
        {"verified: zelk-web", true, R"({"service":"zelk-web","reachable":true,"backend_reachable":true,"x":[]})", 812,
         true, true, "Connexion vérifiée en 812 ms."},
        {"verified: no time at all", true, GOOD, 0, true, true, "Connexion vérifiée en 0 ms."},
        {"verified: 2500 ms is not slow", true, GOOD, 2500, true, true, "Connexion vérifiée en 2500 ms."},
        {"slow: 2501 ms is slow", true, GOOD, 2501, true, true, "Connexion vérifiée, mais lente (2501 ms)."},
        {"slow: a long wait", true, GOOD, 9999, true, true, "Connexion vérifiée, mais lente (9999 ms)."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::optional<nlohmann::json> answer;
        // Every body given here must be accepted, so each case tests only the evaluation and not
        // the parser.
        if (c.body) {
            answer = parse_discovery_body(*c.body);
            ASSERT_TRUE(answer.has_value());
        }
        // The address is echoed back, and address_ok holds in every case, since these cases never
        // judge the address.
        const Diagnostic diagnostic = evaluate_discovery("https://agenda.example/", c.success, answer, c.latency_ms);
        EXPECT_EQ(diagnostic.url, "https://agenda.example/");
        EXPECT_TRUE(diagnostic.address_ok);
        EXPECT_EQ(diagnostic.web_ok, c.web_ok);
        EXPECT_EQ(diagnostic.backend_ok, c.backend_ok);
        EXPECT_EQ(diagnostic.latency_ms, c.latency_ms);
        EXPECT_EQ(diagnostic.message, c.message);
    }
}

}  // namespace
}  // namespace vorn::net
