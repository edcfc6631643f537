/*
 * Answers the settings window's commands. dispatch_command sends server commands to the worker
 * pool and looks the rest up by name in SYNC_COMMANDS. Each row has exactly one handler: a state
 * handler's result goes through respond_desktop_state, and a value handler's JSON text resolves
 * the call or its error rejects it. Every handler reads its arguments first, then passes the
 * local-window guard, and only then acts, so an argument error is reported before a guard error.
 */
#include "shell/commands.h"

#include <algorithm>
#include <string_view>
#include <utility>

#include "context/app_context.h"
#include "core/text.h"
#include "shell/app_state.h"
#include "shell/desktop_state.h"
#include "shell/local_window.h"
#include "shell/menu_pages.h"
#include "shell/platform_windows.h"
#include "shell/server_address.h"
#include "shell/server_commands.h"
#include "shell/settings.h"

namespace vorn::shell {

namespace {

constexpr std::string_view SIGNUP_PATH = "/inscription/?outil=agenda";

using StateReply = core::Result<Settings>;     // answered as a DesktopState
using ValueReply = core::Result<std::string>;  // compact JSON

// The guard on the calling window; a call without one has no readable address.
core::Status guard(const fw::CommandCall& call) {
    // A call with no window fails before any URL is read.
    if (!call.window()) return core::fail(ERR_LOCAL_WINDOW_UNAVAILABLE);
    return require_local_window(*call.window());
}

// The application's settings change; without its state nothing can.
StateReply change_settings(fw::App& app, const std::function<core::Status(Settings&)>& change) {
    auto state = app.state<AppState>();
    // Without an AppState no change can run or be saved.
    if (!state) return core::fail(ERR_SETTINGS_UNAVAILABLE);
    return shell::change_settings(*state, change);
}

StateReply desktop_state(fw::App& app, const fw::CommandCall& call) {
    if (auto allowed = guard(call); !allowed) return core::fail(allowed.error());
    auto state = app.state<AppState>();
    // A missing AppState answers the default settings instead of an error.
    return state ? settings_snapshot(*state) : Settings{};
}

StateReply select_server(fw::App& app, const fw::CommandCall& call) {
    auto url = fw::string_arg(call, "url");
    if (!url) return core::fail(url.error());
    if (auto allowed = guard(call); !allowed) return core::fail(allowed.error());
    return change_settings(app, [&](Settings& settings) -> core::Status {
        // Normalising inside the change means a bad URL fails without anything being written.
        auto normalized = normalize_server_url(*url);
        if (!normalized) return core::fail(normalized.error());
        std::string key = normalized->href();
        const bool saved = std::any_of(settings.servers.begin(), settings.servers.end(),
                                       [&](const ServerProfile& server) { return server.url == key; });
        // The normalised href must equal a saved profile's url exactly; otherwise the active
        // server stays unchanged.
        if (!saved) return core::fail(ERR_UNKNOWN_SERVER);
        settings.active = std::move(key);
        return core::ok();
    });
}

StateReply remove_server(fw::App& app, const fw::CommandCall& call) {
    auto url = fw::string_arg(call, "url");
    if (!url) return core::fail(url.error());
    if (auto allowed = guard(call); !allowed) return core::fail(allowed.error());
    return change_settings(app, [&](Settings& settings) -> core::Status {
        // A text that does not normalise is compared as received.
        auto normalized = normalize_server_url(*url);
        const std::string key = normalized ? normalized->href() : *url;
        // Removes every profile with that url; an unknown url removes nothing but still succeeds
        // and saves.
        std::erase_if(settings.servers, [&](const ServerProfile& server) { return server.url == key; });
        if (settings.active == key) {
            // Removing the active server makes the first remaining profile active, or leaves none
            // when the list is empty.
            settings.active = settings.servers.empty() ? std::string() : settings.servers.front().url;
        }
        return core::ok();
    });
}

StateReply set_auto_open(fw::App& app, const fw::CommandCall& call) {
    auto enabled = fw::bool_arg(call, "enabled");
    if (!enabled) return core::fail(enabled.error());
    if (auto allowed = guard(call); !allowed) return core::fail(allowed.error());
    return change_settings(app, [&](Settings& settings) -> core::Status {
        settings.auto_open = *enabled;
        return core::ok();
    });
}

ValueReply open_platform(fw::App& app, const fw::CommandCall& call) {
    auto target = fw::optional_string_arg(call, "target");
    if (!target) return core::fail(target.error());
    if (auto allowed = guard(call); !allowed) return core::fail(allowed.error());
    // A missing target opens the "home" page.
    const MenuPage* page = find_menu_page(target->value_or("home"));
    if (page == nullptr) return core::fail(ERR_UNKNOWN_DESTINATION);
    if (auto opened = open_platform_path(app, page->path); !opened) return core::fail(opened.error());
    // The JSON literal null is the reply to a successful open.
    return std::string("null");
}

ValueReply module_info(fw::App& /*app*/, const fw::CommandCall& call) {
    if (auto allowed = guard(call); !allowed) return core::fail(allowed.error());
    // Uses the built-in OPEN_SERVER constant, not the AppState's open_server field.
    return module_info_json(context::OPEN_SERVER);
}

ValueReply open_signup(fw::App& app, const fw::CommandCall& call) {
    if (auto allowed = guard(call); !allowed) return core::fail(allowed.error());
    // A blank built-in server means no signup is offered.
    if (core::trim_white_space(context::OPEN_SERVER).empty()) return core::fail(ERR_NO_SIGNUP);
    if (auto opened = open_platform_path(app, SIGNUP_PATH); !opened) return core::fail(opened.error());
    return std::string("null");
}

// One row of the synchronous table: the command name and one handler, either a state handler or a
// value handler.
struct SyncCommand {
    std::string_view name;
    StateReply (*state)(fw::App&, const fw::CommandCall&);
    ValueReply (*value)(fw::App&, const fw::CommandCall&);
};

constexpr SyncCommand SYNC_COMMANDS[] = {
    {"desktop_state", desktop_state, nullptr},   {"select_server", select_server, nullptr},
    {"remove_server", remove_server, nullptr},   {"set_auto_open", set_auto_open, nullptr},
    {"open_platform", nullptr, open_platform},   {"module_info", nullptr, module_info},
    {"open_signup", nullptr, open_signup},
};

}  // namespace

// Both conditions must hold: the settings label and a local origin. An unreadable URL gives its
// own error.
core::Status require_local_window(fw::Window& window) {
    auto url = window.current_url();
    if (!url) return core::fail(ERR_LOCAL_WINDOW_UNAVAILABLE);
    if (window.label() != SETTINGS_LABEL || !is_local_origin(*url)) return core::fail(ERR_LOCAL_ONLY);
    return core::ok();
}

bool dispatch_command(fw::App& app, const std::shared_ptr<fw::CommandCall>& call) {
    const std::string& name = call->name();
    if (is_server_command(name)) {
        // The probe waits on the network: the whole call moves to the worker pool.
        fw::App* handle = &app;
        // The shared call is captured by value so it outlives this function; true is answered at
        // once and run_server_command replies later.
        app.spawn([handle, call] { run_server_command(*handle, call); });
        return true;
    }
    for (const SyncCommand& command : SYNC_COMMANDS) {
        // A linear scan; the first row with a matching name handles the call.
        if (command.name != name) continue;
        if (command.state != nullptr) {
            respond_desktop_state(app, *call, command.state(app, *call));
        } else if (auto reply = command.value(app, *call)) {
            call->resolve(*reply);
        } else {
            call->reject(reply.error());
        }
        return true;
    }
    // False tells the framework that the name is not one of these commands.
    return false;
}

}  // namespace vorn::shell
