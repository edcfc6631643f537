/*
 * Builds Diagnostics for tests that got no answer and writes any Diagnostic as one JSON object;
 * diagnostic_json runs serialize_diagnostic on a fresh writer and answers its text.
 */
#include "net/probe_diagnostic.h"

namespace vorn::net {

Diagnostic failed_diagnostic(std::string_view url, std::string_view message) {
    // The fields not set below keep their defaults: the three flags false and latency 0.
    Diagnostic diagnostic;
    diagnostic.url = std::string(url);
    diagnostic.message = std::string(message);
    return diagnostic;
}

void serialize_diagnostic(const Diagnostic& diagnostic, core::JsonWriter& json) {
    json.begin_object();
    json.key("url").string(diagnostic.url);
    json.key("address_ok").boolean(diagnostic.address_ok);
    json.key("web_ok").boolean(diagnostic.web_ok);
    json.key("backend_ok").boolean(diagnostic.backend_ok);
    json.key("latency_ms").integer(diagnostic.latency_ms);
    json.key("message").string(diagnostic.message);
    json.end_object();
}

std::string diagnostic_json(const Diagnostic& diagnostic) {
    core::JsonWriter json;
    serialize_diagnostic(diagnostic, json);
    return json.text();
}

}  // namespace vorn::net
