#pragma once
// The discovery answer: the body of the answer to GET <server>/mobile/setup/,
// read strictly as one JSON document, and its evaluation into a Diagnostic.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "net/probe_diagnostic.h"

namespace vorn::net {

inline constexpr std::string_view ERR_NO_DISCOVERY = "Ce serveur répond mais ne fournit pas la découverte VORN. Vérifiez l’adresse.";
inline constexpr std::string_view ERR_NOT_VORN_WEB = "Ce serveur n’est pas un Web VORN.";
inline constexpr std::string_view ERR_BACKEND_DOWN =
    "Le Web VORN répond, mais son service de données (Backend) est indisponible. "
    "Réessayez plus tard ou travaillez hors connexion.";
// Above this latency an answer is slow (2500 ms itself is not).
inline constexpr std::uint64_t SLOW_ANSWER_MS = 2500;
// Nesting depth of arrays and objects that a body may not reach.
inline constexpr int MAX_JSON_DEPTH = 128;

// Exactly one JSON document: space, tab, line feed and carriage return around
// it and nothing else (no byte-order mark); arrays and objects nested
// MAX_JSON_DEPTH levels deep or more are refused. nullopt when the body is not
// such a document, an empty body included.
std::optional<nlohmann::json> parse_discovery_body(std::string_view body);

// The Diagnostic of an answer that arrived: `success` when its status lay in
// 200..299, `answer` the parsed body or nullopt, `latency_ms` until its head.
Diagnostic evaluate_discovery(std::string_view url, bool success, const std::optional<nlohmann::json>& answer,
                              std::uint64_t latency_ms);

}  // namespace vorn::net
