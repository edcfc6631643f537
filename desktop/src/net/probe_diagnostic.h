#pragma once
// The verdict of one test of a server (Diagnostic), its French messages and
// its JSON form.

#include <cstdint>
#include <string>
#include <string_view>

#include "core/json_writer.h"

namespace vorn::net {

struct Diagnostic {
    std::string url;          // the tested server key (never the discovery URL)
    bool address_ok = false;  // the discovery URL was formed and the request attempted
    bool web_ok = false;      // a VORN web platform answered and reports itself reachable
    bool backend_ok = false;  // its data service is reachable too, under a success status
    std::uint64_t latency_ms = 0;  // until the answer's head; 0 when no answer came
    std::string message;
    friend bool operator==(const Diagnostic&, const Diagnostic&) = default;
};

inline constexpr std::string_view ERR_CLIENT_UNAVAILABLE = "Test réseau indisponible sur ce poste.";
inline constexpr std::string_view ERR_DISCOVERY_ADDRESS = "Adresse invalide.";
inline constexpr std::string_view ERR_TIMED_OUT = "Le serveur n’a pas répondu à temps. Vérifiez votre connexion Internet.";
inline constexpr std::string_view ERR_UNREACHABLE = "Serveur injoignable. Vérifiez l’adresse et votre connexion Internet.";
inline constexpr std::string_view ERR_SECURE_CONNECTION = "Échec de la connexion sécurisée au serveur.";

// A test that got no answer: the three flags false, latency 0.
Diagnostic failed_diagnostic(std::string_view url, std::string_view message);

// Full success: all three flags true.
inline bool fully_successful(const Diagnostic& diagnostic) {
    return diagnostic.address_ok && diagnostic.web_ok && diagnostic.backend_ok;
}

// One compact object: url, address_ok, web_ok, backend_ok, latency_ms (always
// a number), message, in that order.
void serialize_diagnostic(const Diagnostic& diagnostic, core::JsonWriter& json);
std::string diagnostic_json(const Diagnostic& diagnostic);

}  // namespace vorn::net
