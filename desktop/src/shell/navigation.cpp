/*
 * Decides for each top-frame navigation and new-window request of a platform window whether it
 * loads in place, opens a popup, goes to the system opener or is dropped. Both hooks first compare
 * the target's origin with the window's server; app paths there stay in the program, and
 * everything else ends in hand_to_opener, whose filter opens_outside is the same one open_external
 * applies.
 */
#include "shell/navigation.h"

#include <algorithm>

#include "core/text.h"
#include "framework/system_opener.h"
#include "shell/platform_windows.h"
#include "shell/update_install.h"

namespace vorn::shell {

namespace {

// The macOS counterpart is recognised so that it never reaches the opener.
constexpr std::string_view MACOS_MICROPHONE_SETTINGS =
    "x-apple.systempreferences:com.apple.preference.security?Privacy_Microphone";

constexpr std::array<std::string_view, 4> OPENER_SCHEMES{"tel", "http", "https", "mailto"};

bool on_server(const core::Origin& server_origin, const core::Url& target) {
    return core::same_origin(target.origin(), server_origin);
}

// An address for the opener, at most once per user action; one that the
// opener would ignore uses no action.
void hand_to_opener(fw::App& app, const core::Url& target, const fw::OncePerUserAction& once_per_user_action) {
    // Checked before the action is used, so a refused address costs no user action; an action that
    // tests false means none is available and nothing opens.
    if (!opens_outside(target) || !once_per_user_action) return;
    fw::App* handle = &app;
    once_per_user_action([handle, target] { open_external(*handle, target); });
}

}  // namespace

bool is_app_path(std::string_view path) {
    // The root is matched whole, as a "/" prefix would admit every path.
    if (path == "/") return true;
    return std::any_of(APP_PATH_PREFIXES.begin(), APP_PATH_PREFIXES.end(),
                       [path](std::string_view prefix) { return path.starts_with(prefix); });
}

bool handle_platform_navigation(fw::App& app, const core::Origin& server_origin, const core::Url& target,
                                const fw::OncePerUserAction& once_per_user_action) {
    if (on_server(server_origin, target)) {
        const std::string path = target.path();
        // Both reserved routes cancel the navigation; the settings window is raised only through a
        // user action, whereas the install starts without one.
        if (path == SETTINGS_ROUTE) {
            fw::App* handle = &app;
            if (once_per_user_action) once_per_user_action([handle] { show_settings_window(*handle, true); });
            return false;
        }
        // The update banner's accept button: the installation runs as a task.
        if (path == INSTALL_ROUTE) {
            start_install(app);
            return false;
        }
        if (is_app_path(path)) return true;
        hand_to_opener(app, target, once_per_user_action);
        return false;
    }
    const std::string scheme = target.scheme();
    // Only the exact about:blank loads; other about: addresses are cancelled without reaching the
    // opener.
    if (scheme == "about") return target.href() == "about:blank";
    if (scheme == "data") return false;
    hand_to_opener(app, target, once_per_user_action);
    return false;
}

void handle_new_window(fw::App& app, const core::Origin& server_origin, const core::Url& target,
                       const fw::OncePerUserAction& once_per_user_action) {
    if (on_server(server_origin, target) && is_app_path(target.path())) {
        fw::App* handle = &app;
        // The popup is opened as a task through spawn, with target and origin copied into it.
        app.spawn([handle, target, server_origin] { open_popup_window(*handle, target, server_origin); });
        return;
    }
    hand_to_opener(app, target, once_per_user_action);
}

bool opens_outside(const core::Url& address) {
    const std::string href = address.href();
    // Whole-href matches come first: the framework's microphone settings page passes whatever its
    // scheme, and the macOS one is refused.
    if (href == MACOS_MICROPHONE_SETTINGS) return false;
    if (href == fw::MICROPHONE_SETTINGS_PAGE) return true;
    const std::string scheme = address.scheme();
    if (std::find(OPENER_SCHEMES.begin(), OPENER_SCHEMES.end(), scheme) == OPENER_SCHEMES.end()) return false;
    // A serialised URL is ASCII; anything else is not handed on either.
    return core::is_valid_utf8(href) && !core::has_control(href);
}

void open_external(fw::App& app, const core::Url& address) {
    if (!opens_outside(address)) return;
    const std::string href = address.href();
    if (href == fw::MICROPHONE_SETTINGS_PAGE) {
        app.open_microphone_settings();
        return;
    }
    app.open_with_system(href);
}

}  // namespace vorn::shell
