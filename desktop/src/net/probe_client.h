#pragma once
// The probe's HTTP client: one libcurl handle made for one discovery request
// and released with it. Nothing carries over from one client to the next (no
// connection, DNS entry, TLS session, certificate store, cookie or setting)
// but the parsed root certificates of its configuration, which never change.

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "core/result.h"
#include "core/url.h"
#include "net/probe_config.h"
#include "net/probe_failure.h"

namespace vorn::net {

inline constexpr std::string_view PROBE_USER_AGENT = "VORN-Agenda-Desktop/1.0.0";
inline constexpr std::string_view PROBE_ACCEPT = "application/json";
// The most of a body that is read; a larger body is no discovery answer.
inline constexpr std::size_t MAX_DISCOVERY_BODY = 1024 * 1024;

// What came of the one request.
struct Exchange {
    bool head_arrived = false;    // the final status line and headers arrived
    long status = 0;              // their status code
    std::uint64_t latency_ms = 0; // from just before sending until they arrived
    bool body_complete = false;   // the whole body arrived within the limits
    std::string body;
    TransferFailure failure;      // why the transfer ended early, if it did
};

class ProbeClient {
public:
    // Fails when libcurl cannot be set up as the probe requires.
    static core::Result<ProbeClient> build(const ProbeClientConfig& config, std::uint64_t time_limit_secs);
    ~ProbeClient();
    ProbeClient(ProbeClient&&) noexcept;
    ProbeClient& operator=(ProbeClient&&) noexcept;

    // Fails when libcurl does not take the address as a URL.
    core::Status set_target(const core::Url& discovery_url);
    // Sends the GET and waits for the answer, the total time limit running
    // from here.
    Exchange perform();

    struct State;

private:
    explicit ProbeClient(std::unique_ptr<State> state);
    std::unique_ptr<State> state_;
};

// Whole milliseconds, the remainder dropped.
std::uint64_t whole_milliseconds(std::chrono::nanoseconds elapsed);
// libcurl's time limit for a limit in whole seconds: 0 becomes the least
// libcurl can hold (1 ms), as libcurl would read 0 as no limit at all.
long curl_time_limit_ms(std::uint64_t time_limit_secs);

}  // namespace vorn::net
