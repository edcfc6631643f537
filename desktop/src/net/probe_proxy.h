#pragma once
// The probe's proxy, taken from the environment alone: HTTPS_PROXY (or
// https_proxy when HTTPS_PROXY is not set), else ALL_PROXY (or all_proxy);
// NO_PROXY (or no_proxy) lists the hosts reached directly; no proxy at all
// when REQUEST_METHOD is set (a CGI program, whose environment the request
// controls).

#include <functional>
#include <optional>
#include <string>

namespace vorn::net {

// Reads one environment variable: nullopt when it is not set.
using Environment = std::function<std::optional<std::string>(const char* name)>;
// The process environment.
Environment process_environment();

struct ProxyChoice {
    std::string proxy;     // proxy URL for libcurl; empty: connect directly
    std::string no_proxy;  // libcurl's no-proxy list; empty: none
    friend bool operator==(const ProxyChoice&, const ProxyChoice&) = default;
};

ProxyChoice proxy_from_environment(const Environment& environment);

// The proxy URL of one variable's value, or nullopt when it is not usable:
// a URL with a host and the scheme http, https, socks4, socks4a, socks5 or
// socks5h; a value without "://" is read as an http proxy.
std::optional<std::string> usable_proxy(const std::string& value);

}  // namespace vorn::net
