// The probe's proxy, chosen from the environment alone.

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "net/probe_proxy.h"

namespace vorn::net {
namespace {

Environment environment_of(std::map<std::string, std::string> variables) {
    return [variables = std::move(variables)](const char* name) -> std::optional<std::string> {
        auto it = variables.find(name);
        if (it == variables.end()) return std::nullopt;
        return it->second;
    };
}

TEST(ProxyFromEnvironment, FollowsTheOrderOfTheVariables) {
    struct Case {
        const char* name;
        std::map<std::string, std::string> variables;
        ProxyChoice expected;
    };
    const Case cases[] = {
        {"nothing set", {}, {}},
        {"HTTPS_PROXY", {{"HTTPS_PROXY", "http://proxy.example:3128"}}, {"http://proxy.example:3128/", ""}},
        {"https_proxy when HTTPS_PROXY is not set", {{"https_proxy", "http://lower.example:3128"}},
         {"http://lower.example:3128/", ""}},
        {"HTTPS_PROXY before https_proxy",
         {{"HTTPS_PROXY", "http://upper.example:1"}, {"https_proxy", "http://lower.example:2"}},
         {"http://upper.example:1/", ""}},
        {"an empty HTTPS_PROXY hides https_proxy and gives way to ALL_PROXY",
         {{"HTTPS_PROXY", ""}, {"https_proxy", "http://lower.example:2"}, {"ALL_PROXY", "http://all.example:3"}},
         {"http://all.example:3/", ""}},
        {"an unusable HTTPS_PROXY gives way to ALL_PROXY",
         {{"HTTPS_PROXY", "http://bad host:1"}, {"ALL_PROXY", "http://all.example:3"}}, {"http://all.example:3/", ""}},
        {"a proxy scheme that is not one gives way to ALL_PROXY",
         {{"HTTPS_PROXY", "ftp://proxy.example"}, {"ALL_PROXY", "socks5h://all.example:1080"}},
         {"socks5h://all.example:1080", ""}},
        {"ALL_PROXY before all_proxy", {{"ALL_PROXY", "http://upper.example:1"}, {"all_proxy", "http://lower.example:2"}},
         {"http://upper.example:1/", ""}},
        {"all_proxy", {{"all_proxy", "https://secure.example"}}, {"https://secure.example/", ""}},
        {"no scheme reads as http", {{"HTTPS_PROXY", "proxy.example:3128"}}, {"http://proxy.example:3128/", ""}},
        {"credentials stay in the address", {{"HTTPS_PROXY", "http://user:pass@proxy.example:3128"}},
         {"http://user:pass@proxy.example:3128/", ""}},
        {"nothing usable anywhere", {{"HTTPS_PROXY", "::"}, {"ALL_PROXY", "http://"}}, {}},
        {"the http proxy is not the https one", {{"HTTP_PROXY", "http://p.example:1"}, {"http_proxy", "http://p.example:2"}},
         {}},
        {"NO_PROXY", {{"HTTPS_PROXY", "http://p.example:1"}, {"NO_PROXY", "127.0.0.1,.intra.example"}},
         {"http://p.example:1/", "127.0.0.1,.intra.example"}},
        {"no_proxy when NO_PROXY is not set", {{"HTTPS_PROXY", "http://p.example:1"}, {"no_proxy", "localhost"}},
         {"http://p.example:1/", "localhost"}},
        {"NO_PROXY before no_proxy",
         {{"HTTPS_PROXY", "http://p.example:1"}, {"NO_PROXY", "a.example"}, {"no_proxy", "b.example"}},
         {"http://p.example:1/", "a.example"}},
        {"REQUEST_METHOD: no proxy at all",
         {{"REQUEST_METHOD", "GET"}, {"HTTPS_PROXY", "http://p.example:1"}, {"ALL_PROXY", "http://p.example:2"}}, {}},
        {"REQUEST_METHOD set but empty", {{"REQUEST_METHOD", ""}, {"HTTPS_PROXY", "http://p.example:1"}}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(proxy_from_environment(environment_of(c.variables)), c.expected);
    }
}

TEST(ProxyFromEnvironment, ReadsTheProcessEnvironment) {
    const Environment environment = process_environment();
    ASSERT_EQ(::setenv("VORN_PROXY_TEST_VARIABLE", "valeur", 1), 0);
    EXPECT_EQ(environment("VORN_PROXY_TEST_VARIABLE"), "valeur");
    ASSERT_EQ(::unsetenv("VORN_PROXY_TEST_VARIABLE"), 0);
    EXPECT_EQ(environment("VORN_PROXY_TEST_VARIABLE"), std::nullopt);
}

}  // namespace
}  // namespace vorn::net
