#pragma once
// Setup of the running application and the local window "settings".

#include <string_view>

#include "core/result.h"
#include "core/url.h"
#include "framework/app.h"

namespace vorn::shell {

// Setup fails with this text and the system's when the thread that waits
// for the automatic update check cannot be started.
inline constexpr std::string_view ERR_UPDATE_WAIT_NOT_STARTED =
    "La recherche automatique de mise à jour n’a pas pu être programmée : ";

// Runs once on the event-loop thread when the event loop starts.
core::Status setup_application(fw::App& app);
// Navigation guard of the local window: true allows.
bool guard_settings_navigation(fw::App& app, const core::Url& target);
// Close handler of the local window: hides it instead while "main" exists.
void handle_settings_window_event(fw::App& app, fw::CloseRequest& request);

}  // namespace vorn::shell
