/*
 * Picks the probe's proxy from environment variables. proxy_from_environment asks the Environment
 * callback for the HTTPS pair and then the ALL pair, runs each value found through usable_proxy,
 * and passes the no-proxy pair on unchanged. process_environment supplies the process's own
 * lookup, and any other Environment can stand in for it.
 */
#include "net/probe_proxy.h"

#include <cstdlib>
#include <string_view>

#include "core/environment_text.h"
#include "core/url.h"

namespace vorn::net {

namespace {

constexpr std::string_view PROXY_SCHEMES[] = {"http", "https", "socks4", "socks4a", "socks5", "socks5h"};

// The upper-case variable, or the lower-case one when the upper-case one is not set.
std::optional<std::string> either(const Environment& environment, const char* upper, const char* lower) {
    // An upper-case variable set to an empty string still wins. Only an unset one falls back to
    // the lower-case name.
    if (auto value = environment(upper)) return value;
    return environment(lower);
}

std::optional<std::string> proxy_of(const Environment& environment, const char* upper, const char* lower) {
    auto value = either(environment, upper, lower);
    if (!value) return std::nullopt;
    return usable_proxy(*value);
}

}  // namespace

Environment process_environment() {
    return [](const char* name) { return core::environment_text(name); };
}

std::optional<std::string> usable_proxy(const std::string& value) {
    const std::string candidate = value.find("://") == std::string::npos ? "http://" + value : value;
    auto url = core::Url::parse(candidate);
    if (!url || !url->host() || url->host()->empty()) return std::nullopt;
    for (std::string_view scheme : PROXY_SCHEMES) {
        // The parser's href is returned rather than the raw text, so libcurl gets the URL in the
        // parser's form.
        if (url->scheme() == scheme) return url->href();
    }
    return std::nullopt;
}

ProxyChoice proxy_from_environment(const Environment& environment) {
    // Any value of REQUEST_METHOD, even an empty one, gives the empty choice.
    if (environment("REQUEST_METHOD")) return {};
    ProxyChoice choice;
    auto proxy = proxy_of(environment, "HTTPS_PROXY", "https_proxy");
    if (!proxy) proxy = proxy_of(environment, "ALL_PROXY", "all_proxy");
    if (!proxy) return {};
    choice.proxy = std::move(*proxy);
    // The no-proxy list is read only once a proxy has been chosen, and it is passed on unchecked.
    choice.no_proxy = either(environment, "NO_PROXY", "no_proxy").value_or("");
    return choice;
}

}  // namespace vorn::net
