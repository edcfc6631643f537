// The Diagnostic: a failed test's fields and the exact JSON form.

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#include "net/probe_diagnostic.h"

namespace vorn::net {
namespace {

TEST(FailedDiagnostic, CopiesBothTextsWithEveryFlagDownAndNoLatency) {
    const Diagnostic diagnostic = failed_diagnostic(" exemple.fr/x ", ERR_UNREACHABLE);
    EXPECT_EQ(diagnostic.url, " exemple.fr/x ");
    EXPECT_EQ(diagnostic.message, ERR_UNREACHABLE);
    EXPECT_FALSE(diagnostic.address_ok);
    EXPECT_FALSE(diagnostic.web_ok);
    EXPECT_FALSE(diagnostic.backend_ok);
    EXPECT_EQ(diagnostic.latency_ms, 0u);
    EXPECT_FALSE(fully_successful(diagnostic));
}

TEST(SerializeDiagnostic, WritesSixMembersInOrderCompactly) {
    struct Case {
        const char* name;
        Diagnostic diagnostic;
        std::string json;
    };
    const Case cases[] = {
        {"failed test: latency 0 as a number",
         failed_diagnostic("", "Indiquez l’adresse Web de votre institution."),
         R"({"url":"","address_ok":false,"web_ok":false,"backend_ok":false,"latency_ms":0,)"
         R"("message":"Indiquez l’adresse Web de votre institution."})"},
        {"full success",
         {"https://agenda.example:8443/", true, true, true, 42, "Connexion vérifiée en 42 ms."},
         R"({"url":"https://agenda.example:8443/","address_ok":true,"web_ok":true,"backend_ok":true,)"
         R"("latency_ms":42,"message":"Connexion vérifiée en 42 ms."})"},
        {"backend down, largest latency",
         {"https://a.example/", true, true, false, std::numeric_limits<std::uint64_t>::max(), "m"},
         R"({"url":"https://a.example/","address_ok":true,"web_ok":true,"backend_ok":false,)"
         R"("latency_ms":18446744073709551615,"message":"m"})"},
        {"only the quote, the backslash and control characters are escaped",
         failed_diagnostic("a\"b\\c/d\te\x01\u00e9\u2019", "ligne\nsuivante"),
         R"({"url":"a\"b\\c/d\te\u0001é’","address_ok":false,"web_ok":false,"backend_ok":false,)"
         R"("latency_ms":0,"message":"ligne\nsuivante"})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(diagnostic_json(c.diagnostic), c.json);
        core::JsonWriter json;
        json.begin_array();
        serialize_diagnostic(c.diagnostic, json);
        json.end_array();
        EXPECT_EQ(json.text(), "[" + c.json + "]");
    }
}

}  // namespace
}  // namespace vorn::net
