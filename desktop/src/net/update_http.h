#pragma once
// The update facility's HTTP client: GET over https only (redirects
// included), TLS verified against the operating system's certificate store
// (OpenSSL's default verify locations, so SSL_CERT_FILE and SSL_CERT_DIR
// apply), the facility's own user agent, proxies from the environment.

#include <chrono>
#include <cstdint>
#include <functional>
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

// The largest body of a success that is read, and what the body is called
// in the failure: "<what> is larger than the limit of <bytes> bytes".
struct BodyLimit {
    std::uint64_t bytes = 0;
    std::string_view what;
};

struct UpdateHttpRequest {
    core::Url url;
    // Sent as "Accept" unless `headers` hold an Accept header of their own.
    std::string accept;
    std::vector<std::pair<std::string, std::string>> headers;
    std::optional<std::chrono::milliseconds> time_limit;  // the whole exchange, body included
    std::optional<BodyLimit> body_limit;
    std::optional<LowSpeedLimit> low_speed;
};

// Takes the body of a success piece by piece as it arrives; a failure ends
// the transfer, and the exchange fails with its description.
using BodySink = std::function<core::Status(std::string_view piece)>;

// One GET. The status is read before the body: the body of a success
// (200-299) goes to `sink`, within the request's limit (an announced length
// above it fails before any of it is read); the exchange ends at the headers
// of any other final status, whose body is never read. Answers the status,
// or an English description of the transport failure.
core::Result<long> update_http_get(const UpdateHttpRequest& request, const BodySink& sink);

struct UpdateHttpAnswer {
    long status = 0;
    std::string body;  // the body of a success; empty for any other status
};

// update_http_get with the body of a success gathered in memory.
core::Result<UpdateHttpAnswer> update_http_get(const UpdateHttpRequest& request);

// "404 Not Found": the code and its standard reason phrase (the code alone
// when it has none).
std::string status_with_reason(long status);

}  // namespace vorn::net
