#pragma once
// Server addresses: every typed or stored address turned into one normal form
// ("https://host[:port]/"), whose text is the server key.

#include <string>
#include <string_view>

#include "core/result.h"
#include "core/url.h"

namespace vorn::shell {

inline constexpr std::string_view ERR_ADDRESS_EMPTY = "Indiquez l’adresse Web de votre institution.";
inline constexpr std::string_view ERR_ADDRESS_INVALID = "Adresse de serveur invalide.";
inline constexpr std::string_view ERR_ADDRESS_NOT_HTTPS = "Utilisez une adresse HTTPS sans identifiant, paramètre ni fragment.";
inline constexpr std::string_view ERR_NO_SERVER = "Aucun serveur n’est encore configuré.";

core::Result<core::Url> normalize_server_url(std::string_view text);
std::string host_label(const core::Url& url);
core::Result<core::Url> active_server_url(std::string_view active);
bool is_canonical_url(std::string_view text);

}  // namespace vorn::shell
