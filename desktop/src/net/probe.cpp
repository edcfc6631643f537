/*
 * Runs the discovery probe: a one-use client is built, aimed at the discovery path resolved
 * against the server URL, and its one exchange is judged into a Diagnostic. Every early return is
 * a failed diagnostic keyed by the server URL, never by the discovery URL.
 */
#include "net/probe.h"

#include "net/discovery_answer.h"
#include "net/probe_client.h"

namespace vorn::net {

ProbeClientConfig carried_client_config() { return {carried_root_certificates(), process_environment()}; }

Diagnostic run_probe(const core::Url& server_url, std::uint64_t time_limit_secs) {
    return run_probe_with(carried_client_config(), server_url, time_limit_secs);
}

Diagnostic run_probe_with(const ProbeClientConfig& config, const core::Url& server_url, std::uint64_t time_limit_secs) {
    const std::string url = server_url.href();

    auto client = ProbeClient::build(config, time_limit_secs);
    if (!client) return failed_diagnostic(url, ERR_CLIENT_UNAVAILABLE);

    const auto discovery_url = core::Url::parse(DISCOVERY_PATH, &server_url);
    if (!discovery_url || !client->set_target(*discovery_url)) return failed_diagnostic(url, ERR_DISCOVERY_ADDRESS);

    Exchange exchange = client->perform();
    // The request was attempted, so the address counts as good even though no final head arrived;
    // the message comes from why the transfer ended.
    if (!exchange.head_arrived) {
        Diagnostic diagnostic = failed_diagnostic(url, failure_message(exchange.failure));
        diagnostic.address_ok = true;
        return diagnostic;
    }
    // Only a 2xx status counts as success: a 404 head still reaches the evaluation, with success
    // false.
    const bool success = exchange.status >= 200 && exchange.status <= 299;
    // A body cut short (the time limit, a broken stream, the size cap) is no
    // discovery answer, whatever part of it arrived.
    const auto answer = exchange.body_complete ? parse_discovery_body(exchange.body) : std::nullopt;
    return evaluate_discovery(url, success, answer, exchange.latency_ms);
}

}  // namespace vorn::net
