#pragma once
// The shell's shared state for the whole run.

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <string>

#include "context/app_context.h"
#include "core/poison_lock.h"
#include "core/result.h"
#include "core/url.h"
#include "net/probe.h"
#include "shell/settings.h"

namespace vorn::shell {

// Tests a server: the discovery probe, given a server URL in normal form and
// a time limit in whole seconds.
using ServerProbe = std::function<net::Diagnostic(const core::Url& server_url, std::uint64_t time_limit_secs)>;

struct AppState {
    AppState(std::filesystem::path dir, Settings settings)
        : config_dir(std::move(dir)), live_settings(std::move(settings)) {}

    std::filesystem::path config_dir;
    core::PoisonableMutex<Settings> live_settings;
    std::atomic<std::uint64_t> popup_counter{0};
    // Running downloads: address -> file name shown to the user.
    core::PoisonableMutex<std::map<std::string, std::string>> downloads;
    // What the server test commands run; unit tests put a stand-in here.
    ServerProbe probe = net::run_probe;
    // The built-in public server that the update check asks (empty or white
    // space: none, the active server is asked); unit tests put their own here.
    std::string open_server{context::OPEN_SERVER};
};

// A copy of the live settings; the defaults when the mutex is poisoned.
Settings settings_snapshot(AppState& state);

// The one way the live settings change: under their lock, `change` edits
// them and they are written to the file. A poisoned lock answers
// "Réglages indisponibles."; a failed change writes nothing and answers its
// own text; a failed write keeps the change in memory (the next save writes
// it) and answers the write's text. Answers a copy of the settings as changed.
core::Result<Settings> change_settings(AppState& state, const std::function<core::Status(Settings&)>& change);

}  // namespace vorn::shell
