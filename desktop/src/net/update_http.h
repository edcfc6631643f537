#pragma once
// The update facility's HTTP client: GET over https only (redirects
// included), TLS verified against the operating system's certificate store
// (OpenSSL's default verify locations, so SSL_CERT_FILE and SSL_CERT_DIR
// apply), the facility's own user agent, proxies from the environment.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/result.h"
#include "core/url.h"

namespace vorn::net {

inline constexpr std::string_view UPDATE_USER_AGENT = "vorn-updater/1.0";

// A transfer that keeps below `bytes_per_second` for `duration` fails.
struct LowSpeedLimit {
    std::uint32_t bytes_per_second = 0;
    std::chrono::seconds duration{0};
};

struct UpdateHttpRequest {
    core::Url url;
    // Sent as "Accept" unless `headers` hold an Accept header of their own.
    std::string accept;
    std::vector<std::pair<std::string, std::string>> headers;
    std::optional<std::chrono::milliseconds> time_limit;  // the whole exchange, body included
    std::optional<std::uint64_t> max_body_bytes;
    std::optional<LowSpeedLimit> low_speed;
};

struct UpdateHttpAnswer {
    long status = 0;
    std::string body;
};

// One GET, the whole body read into memory. Fails with an English
// description of the transport failure; any status is an answer.
core::Result<UpdateHttpAnswer> update_http_get(const UpdateHttpRequest& request);

// "404 Not Found": the code and its standard reason phrase (the code alone
// when it has none).
std::string status_with_reason(long status);

}  // namespace vorn::net
