#pragma once
// The update check: automatically once per launch, 8 seconds after setup,
// and on demand from the menu. A newer version is kept in Pending and
// offered in the update banner; a manual check reports every outcome.

#include <chrono>
#include <string>
#include <string_view>

#include "core/result.h"
#include "core/url.h"
#include "framework/app.h"
#include "net/update_record.h"
#include "shell/settings.h"

namespace vorn::shell {

inline constexpr std::chrono::seconds UPDATE_CHECK_DELAY{8};

// The texts of the check keep the plain apostrophe.
inline constexpr std::string_view UPDATE_ACCEPT_LABEL = "Mettre à jour";
inline constexpr std::string_view ERR_NO_UPDATE_SERVER =
    "Aucun serveur de mises à jour n'est connu de cette application. Connectez-vous à un serveur VORN en https "
    "(menu de l'application), puis recommencez.";
inline constexpr std::string_view ERR_CHECK_NOT_STARTED = "La recherche de mise à jour n'a pas pu démarrer : ";
inline constexpr std::string_view ERR_CHECK_FAILED = "Le serveur des mises à jour ne répond pas : ";

// Body of the thread that setup starts: waits `delay`, then starts an
// automatic check.
void delayed_update_check(fw::App& app, std::chrono::milliseconds delay = UPDATE_CHECK_DELAY);

// Starts check_for_update as a task and returns at once. The menu's
// "update" item calls it with `manual` true.
void start_update_check(fw::App& app, bool manual);

// The check itself (a task): everything it reports goes through banners.
void check_for_update(fw::App& app, bool manual);

// The endpoint the check asks: under the origin of the trimmed built-in
// public server when there is one, else of the active server of the
// settings. Fails with ERR_NO_UPDATE_SERVER when neither gives an https URL.
core::Result<core::Url> update_endpoint_for(std::string_view open_server, const Settings& settings);

// "Mise à jour de VORN Agenda".
std::string found_update_title();
// The text offering a found update: the two versions, the trimmed notes on
// their own line when there are any, and the reassurance.
std::string found_update_text(const net::UpdateRecord& record);

}  // namespace vorn::shell
