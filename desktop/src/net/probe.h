#pragma once
// The discovery probe: one HTTPS GET of <server>/mobile/setup/ under one total
// time limit, judged into a Diagnostic. It never fails: every outcome is a
// Diagnostic. It blocks the calling thread (a worker of the pool) until the
// exchange ends, takes no lock and touches no shared state.

#include <cstdint>
#include <string_view>

#include "core/url.h"
#include "net/probe_config.h"
#include "net/probe_diagnostic.h"

namespace vorn::net {

inline constexpr std::string_view DISCOVERY_PATH = "mobile/setup/";

// The probe of `server_url` (a server URL in normal form) with the roots
// carried in the program and the process environment's proxy.
Diagnostic run_probe(const core::Url& server_url, std::uint64_t time_limit_secs);
// The same with another client configuration.
Diagnostic run_probe_with(const ProbeClientConfig& config, const core::Url& server_url, std::uint64_t time_limit_secs);

// The roots carried in the program (parsed once per process) and the process
// environment.
ProbeClientConfig carried_client_config();

}  // namespace vorn::net
