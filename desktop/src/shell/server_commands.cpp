/*
 * Runs the three commands that test a server over the network. run_server_command decodes the
 * arguments, requires a local window and dispatches by name. Each command gets a URL from
 * normalize_server_url or from the active address, runs the probe with its own time limit, and
 * only afterwards changes settings through change_settings. Every reply is a JSON string: a
 * diagnostic, or for save_server the diagnostic together with the desktop state.
 */
#include "shell/server_commands.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>

#include "core/text.h"
#include "net/probe.h"
#include "shell/app_state.h"
#include "shell/commands.h"
#include "shell/desktop_state.h"
#include "shell/server_address.h"
#include "shell/settings.h"

namespace vorn::shell {

namespace {

// The probe's time limit of each command, in whole seconds.
constexpr std::uint64_t PROBE_SERVER_LIMIT_SECS = 10;
constexpr std::uint64_t SAVE_SERVER_LIMIT_SECS = 10;
constexpr std::uint64_t CHECK_ACTIVE_LIMIT_SECS = 5;

using Reply = core::Result<std::string>;  // compact JSON

// Without an AppState the commands still probe, through net::run_probe.
ServerProbe probe_of(fw::App& app) {
    auto state = app.state<AppState>();
    return state ? state->probe : ServerProbe(net::run_probe);
}

// SaveReply: the test's Diagnostic, then the DesktopState.
std::string save_reply_json(const net::Diagnostic& diagnostic, const std::string& state_json) {
    return "{\"diagnostic\":" + net::diagnostic_json(diagnostic) + ",\"state\":" + state_json + "}";
}

Reply probe_server(fw::App& app, const std::string& address) {
    auto url = normalize_server_url(address);
    // An address that does not normalise is a failed test, reported with the
    // address exactly as received.
    if (!url) return net::diagnostic_json(net::failed_diagnostic(address, url.error()));
    return net::diagnostic_json(probe_of(app)(*url, PROBE_SERVER_LIMIT_SECS));
}

Reply save_server(fw::App& app, const std::string& address, const std::optional<std::string>& label) {
    auto url = normalize_server_url(address);
    // Unlike probe_server, an address that does not normalise rejects the call with the
    // normaliser's own text.
    if (!url) return core::fail(url.error());
    const net::Diagnostic diagnostic = probe_of(app)(*url, SAVE_SERVER_LIMIT_SECS);

    auto state = app.state<AppState>();
    // A probe that is not fully successful leaves the settings untouched and answers the
    // diagnostic with the current settings, or with default Settings when there is no AppState.
    if (!net::fully_successful(diagnostic)) {
        const Settings unchanged = state ? settings_snapshot(*state) : Settings{};
        return save_reply_json(diagnostic, desktop_state_json(app, unchanged));
    }
    // The state is needed only for a save, so its absence fails the call after the probe has run.
    if (!state) return core::fail(ERR_SETTINGS_UNAVAILABLE);

    const std::string key = url->href();
    const std::string name = server_label(label.value_or(""), *url);
    auto saved = change_settings(*state, [&](Settings& settings) -> core::Status {
        std::uint64_t last_opened = 0;
        auto earlier = std::find_if(settings.servers.begin(), settings.servers.end(),
                                    [&](const ServerProfile& server) { return server.url == key; });
        // Only last_opened survives a new save of the same server; label, success time and latency
        // are replaced.
        if (earlier != settings.servers.end()) last_opened = earlier->last_opened;
        const std::uint64_t stamp = now_secs();
        // Removing and then reinserting at the front keeps keys unique and puts the saved server
        // first: saving B into [A, B, C] gives [B, A, C].
        std::erase_if(settings.servers, [&](const ServerProfile& server) { return server.url == key; });
        settings.servers.insert(settings.servers.begin(),
                                ServerProfile{key, name, stamp, diagnostic.latency_ms, last_opened});
        // With 12 entries already present and a new key, the insert makes 13, and the last entry
        // is dropped.
        if (settings.servers.size() > MAX_SAVED_SERVERS) settings.servers.resize(MAX_SAVED_SERVERS);
        settings.active = key;
        return core::ok();
    });
    // A failed write answers its own text; the change stays in memory.
    if (!saved) return core::fail(saved.error());
    return save_reply_json(diagnostic, desktop_state_json(app, *saved));
}

Reply check_active(fw::App& app) {
    auto state = app.state<AppState>();
    const Settings settings = state ? settings_snapshot(*state) : Settings{};
    // An empty active address, as with default Settings when there is no AppState, fails before
    // any probe.
    auto url = active_server_url(settings.active);
    if (!url) return core::fail(url.error());
    const net::Diagnostic diagnostic = probe_of(app)(*url, CHECK_ACTIVE_LIMIT_SECS);

    // Only a fully successful probe records last_ok and latency. A server removed meanwhile
    // matches no entry, so nothing changes in the list.
    if (state && net::fully_successful(diagnostic)) {
        const std::string key = url->href();
        const std::uint64_t stamp = now_secs();
        // The file is written even when the server was removed meanwhile; a
        // poisoned lock or a failed write leaves the reply as it is.
        (void)change_settings(*state, [&](Settings& current) -> core::Status {
            auto entry = std::find_if(current.servers.begin(), current.servers.end(),
                                      [&](const ServerProfile& server) { return server.url == key; });
            if (entry != current.servers.end()) {
                entry->last_ok = stamp;
                entry->last_latency_ms = diagnostic.latency_ms;
            }
            return core::ok();
        });
    }
    // The diagnostic is answered whether the probe succeeded or failed.
    return net::diagnostic_json(diagnostic);
}

}  // namespace

bool is_server_command(std::string_view name) {
    return name == "save_server" || name == "probe_server" || name == "check_active";
}

std::string server_label(std::string_view label, const core::Url& url) {
    const std::string_view trimmed = core::trim_white_space(label);
    if (trimmed.empty()) return host_label(url);
    return std::string(core::cut_code_points(trimmed, MAX_LABEL_CODE_POINTS));
}

void run_server_command(fw::App& app, const std::shared_ptr<fw::CommandCall>& call) {
    const std::string& name = call->name();
    std::string address;
    std::optional<std::string> label;
    // probe_server and save_server require "address", save_server also takes an optional "label",
    // and check_active takes no argument.
    if (name == "save_server" || name == "probe_server") {
        auto decoded = fw::string_arg(*call, "address");
        if (!decoded) return call->reject(decoded.error());
        address = std::move(*decoded);
    }
    if (name == "save_server") {
        auto decoded = fw::optional_string_arg(*call, "label");
        if (!decoded) return call->reject(decoded.error());
        label = std::move(*decoded);
    }
    // Argument errors are answered first, and the window check comes before any network work.
    if (!call->window()) return call->reject(std::string(ERR_LOCAL_WINDOW_UNAVAILABLE));
    if (auto allowed = require_local_window(*call->window()); !allowed) return call->reject(allowed.error());

    // Any name other than probe_server or save_server runs check_active, so only names that pass
    // is_server_command belong here.
    Reply reply = name == "probe_server"  ? probe_server(app, address)
                  : name == "save_server" ? save_server(app, address, label)
                                          : check_active(app);
    if (reply) {
        call->resolve(*reply);
    } else {
        call->reject(reply.error());
    }
}

}  // namespace vorn::shell
