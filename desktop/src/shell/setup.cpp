#include "shell/setup.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "net/package_folders.h"
#include "shell/app_state.h"
#include "shell/config_dir.h"
#include "shell/link_registration.h"
#include "shell/local_window.h"
#include "shell/navigation.h"
#include "shell/platform_windows.h"
#include "shell/program_links.h"
#include "shell/startup_settings.h"
#include "shell/update_check.h"
#include "shell/update_install.h"

namespace vorn::shell {

core::Status setup_application(fw::App& app) {
    auto config_dir = resolve_config_dir();
    if (!config_dir) return core::fail(config_dir.error());

    // Complete before any window exists, so that no command or window event
    // can reach a half-built state. Nothing is written here: the changes made
    // while loading reach the file with the next save.
    Settings settings = load_startup_settings(*config_dir);
    app.manage(std::make_shared<AppState>(*config_dir, std::move(settings)));

    auto window = app.create_window(local_window_spec(app));
    if (!window) return core::fail(window.error());

    (void)register_link_scheme();  // the program works without it

    // Links of a later launch arrive as new-link events; the links of this
    // launch open now, one after the other.
    fw::App* handle = &app;
    app.on_new_link([handle](const std::string& payload) { handle_deep_link_event(*handle, payload); });
    if (core::Result<std::vector<std::string>> links = app.launch_links()) {
        for (const std::string& link : *links) open_link(app, link);
    }

    // What the update installation of a run that could not end (a killed
    // one) left in the temporary folder goes; a folder that a running
    // program holds stays.
    net::remove_left_package_folders();

    // The automatic update check, 8 seconds from now, on a thread of its own.
    core::Status waiting = app.start_thread([handle] { delayed_update_check(*handle); });
    if (!waiting) return core::fail(std::string(ERR_UPDATE_WAIT_NOT_STARTED) + waiting.error());

    // The local window hides instead of closing while the platform window exists.
    (void)(*window)->on_close_requested(
        [handle](fw::CloseRequest& request) { handle_settings_window_event(*handle, request); });
    return core::ok();
}

bool guard_settings_navigation(fw::App& app, const core::Url& target) {
    // The installation route starts the installation, whatever its origin,
    // and is never loaded.
    if (target.path() == INSTALL_ROUTE) {
        start_install(app);
        return false;
    }
    return is_local_origin(target);
}

void handle_settings_window_event(fw::App& app, fw::CloseRequest& request) {
    if (!app.window(MAIN_LABEL)) return;
    request.prevent();
    if (auto local = app.window(SETTINGS_LABEL)) (void)local->hide();
}

}  // namespace vorn::shell
