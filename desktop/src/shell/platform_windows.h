#pragma once
// The platform windows: "main" on a page of the active server, and the
// "popup-N" windows that platform pages open on their own app pages.

#include <optional>
#include <string>
#include <string_view>

#include "core/result.h"
#include "core/url.h"
#include "framework/app.h"
#include "framework/window.h"

namespace vorn::shell {

inline constexpr std::string_view MAIN_LABEL = "main";
inline constexpr std::string_view SETTINGS_LABEL = "settings";
inline constexpr std::string_view POPUP_LABEL_PREFIX = "popup-";
inline constexpr std::string_view DEFAULT_PLATFORM_PATH = "/agenda/";

inline constexpr std::string_view ERR_INVALID_PAGE = "Page invalide.";
inline constexpr std::string_view ERR_OTHER_SERVER_OPEN =
    "La plateforme d’un autre serveur est ouverte. Fermez-la après avoir enregistré votre travail, puis réessayez.";

// Opens `path` (default "/agenda/") of the active server in "main": creates
// the window when it does not exist (with the vorn_app=agenda pair, stamping
// last_opened and hiding "settings"), else navigates it there and brings it
// forward. Fails with a French text or the window layer's own description.
core::Status open_platform_path(fw::App& app, std::optional<std::string_view> path);

// The common description of "main" and the popups: label, first page, the
// page additions for the top frame, the navigation and new-window hooks bound
// to the application and the window's server origin, and the title and
// download hooks. The caller sets title, sizes and maximised state.
fw::WindowSpec build_platform_window(fw::App& app, std::string label, const core::Url& address,
                                     const core::Origin& server_origin);

// Close request of "main": stores its maximised state and logical size, then
// brings "settings" back and refreshes its page. Never prevents the close.
void handle_platform_window_event(fw::App& app, fw::Window& main, fw::CloseRequest& request);

// Creates the next "popup-N" window on `address`; failures are dropped. Runs
// as a task on the worker pool.
void open_popup_window(fw::App& app, const core::Url& address, const core::Origin& server_origin);

// Brings "settings" forward and calls its page's showServerSettings() (when
// `show_form`) or refreshDesktopState(). Does nothing without that window.
void show_settings_window(fw::App& app, bool show_form);

}  // namespace vorn::shell
