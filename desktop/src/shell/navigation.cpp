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

}  // namespace

bool is_app_path(std::string_view path) {
    if (path == "/") return true;
    return std::any_of(APP_PATH_PREFIXES.begin(), APP_PATH_PREFIXES.end(),
                       [path](std::string_view prefix) { return path.starts_with(prefix); });
}

bool handle_platform_navigation(fw::App& app, const core::Origin& server_origin, const core::Url& target) {
    if (on_server(server_origin, target)) {
        const std::string path = target.path();
        if (path == SETTINGS_ROUTE) {
            show_settings_window(app, true);
            return false;
        }
        // The update banner's accept button: the installation runs as a task.
        if (path == INSTALL_ROUTE) {
            start_install(app);
            return false;
        }
        if (is_app_path(path)) return true;
        open_external(app, target);
        return false;
    }
    const std::string scheme = target.scheme();
    if (scheme == "about") return target.href() == "about:blank";
    if (scheme == "data") return false;
    open_external(app, target);
    return false;
}

void handle_new_window(fw::App& app, const core::Origin& server_origin, const core::Url& target) {
    if (on_server(server_origin, target) && is_app_path(target.path())) {
        fw::App* handle = &app;
        app.spawn([handle, target, server_origin] { open_popup_window(*handle, target, server_origin); });
        return;
    }
    open_external(app, target);
}

void open_external(fw::App& app, const core::Url& address) {
    const std::string href = address.href();
    if (href == MACOS_MICROPHONE_SETTINGS) return;
    if (href == fw::MICROPHONE_SETTINGS_PAGE) {
        app.open_microphone_settings();
        return;
    }
    const std::string scheme = address.scheme();
    if (std::find(OPENER_SCHEMES.begin(), OPENER_SCHEMES.end(), scheme) == OPENER_SCHEMES.end()) return;
    // A serialised URL is ASCII; anything else is not handed on either.
    if (!core::is_valid_utf8(href) || core::has_control(href)) return;
    app.open_with_system(href);
}

}  // namespace vorn::shell
