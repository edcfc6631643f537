#pragma once
// The local commands of the "settings" window.

#include <memory>
#include <string>
#include <string_view>

#include "core/result.h"
#include "framework/app.h"
#include "framework/command.h"

namespace vorn::shell {

inline constexpr std::string_view ERR_LOCAL_WINDOW_UNAVAILABLE = "Fenêtre locale indisponible.";
inline constexpr std::string_view ERR_LOCAL_ONLY = "Commande réservée aux réglages locaux.";
inline constexpr std::string_view ERR_UNKNOWN_SERVER = "Serveur inconnu sur ce poste.";
inline constexpr std::string_view ERR_UNKNOWN_DESTINATION = "Destination inconnue.";
inline constexpr std::string_view ERR_NO_SIGNUP = "Inscription non proposée par cette application.";

// The framework's command handler: false for a name that is not a command.
bool dispatch_command(fw::App& app, const std::shared_ptr<fw::CommandCall>& call);
// The guard every command passes first.
core::Status require_local_window(fw::Window& window);

}  // namespace vorn::shell
