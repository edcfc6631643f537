#pragma once
// The installation of the update that the last check found, started from
// the banner's accept button through the installation route.

#include <string>
#include <string_view>

#include "framework/app.h"
#include "net/update_install.h"

namespace vorn::shell {

// The texts of the installation keep the plain apostrophe.
inline constexpr std::string_view INSTALL_PROGRESS_TEXT =
    "Téléchargement et vérification en cours… L'application redémarrera toute seule.";

// The failure banner's text around the facility's description.
std::string install_failure_text(std::string_view description);

// Starts install_update as a task and returns at once.
void start_install(fw::App& app);

// Takes the record out of Pending (nothing to do when it is empty), shows
// the progress banner, downloads and verifies it and has `start` start its
// installer. Once the installer has started, the application quits (its
// normal exit, status 0); a failure, the start's included, shows the
// failure banner and the record is not put back.
void install_update(fw::App& app, const net::InstallerStart& start = net::start_installer);

}  // namespace vorn::shell
