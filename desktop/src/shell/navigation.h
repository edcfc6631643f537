#pragma once
// What a platform window may load in place, what leaves the program through
// the system opener, and what is silently refused.

#include <array>
#include <string_view>

#include "core/url.h"
#include "framework/app.h"

namespace vorn::shell {

// A path is an app path when it is "/" or begins with one of these prefixes
// (byte for byte, case-sensitive).
inline constexpr std::array<std::string_view, 15> APP_PATH_PREFIXES{
    "/agenda/",  "/bureau/", "/cloud/",           "/collaboration/cloud/", "/partage/cloud/",
    "/prompt/",  "/sceaux/", "/v/",               "/login/",               "/logout/",
    "/session-locked/",      "/invitation/accept/", "/inscription/",       "/static/",
    "/media/",
};

// Reserved routes on a window's own server, compared with the whole path.
inline constexpr std::string_view SETTINGS_ROUTE = "/__vorn_desktop_server_settings__";
inline constexpr std::string_view INSTALL_ROUTE = "/__vorn_update__/install";

bool is_app_path(std::string_view path);

// Navigation hook of a platform window built for `server_origin`: true lets
// the top-frame navigation proceed, false cancels it. What it hands over
// (an address to the system opener, the local window brought forward by the
// settings route) goes through `once_per_user_action`: a page's script alone
// cannot start the opener nor raise a window, nor do so repeatedly.
bool handle_platform_navigation(fw::App& app, const core::Origin& server_origin, const core::Url& target,
                                const fw::OncePerUserAction& once_per_user_action);

// New-window hook of a platform window: an app page of the window's server
// opens a popup window (as a task), anything else goes to the system opener
// through `once_per_user_action`, the count that the window's navigations
// use too. The web view's own window is always refused by the framework.
void handle_new_window(fw::App& app, const core::Origin& server_origin, const core::Url& target,
                       const fw::OncePerUserAction& once_per_user_action);

// Whether open_external does something with the address.
bool opens_outside(const core::Url& address);

// Hands an address to the system opener, or to the microphone privacy
// settings, or does nothing. Reports nothing.
void open_external(fw::App& app, const core::Url& address);

}  // namespace vorn::shell
