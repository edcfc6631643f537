#pragma once
// The shell's shared state for the whole run.

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>

#include "core/poison_lock.h"
#include "shell/settings.h"

namespace vorn::shell {

struct AppState {
    AppState(std::filesystem::path dir, Settings settings)
        : config_dir(std::move(dir)), live_settings(std::move(settings)) {}

    std::filesystem::path config_dir;
    core::PoisonableMutex<Settings> live_settings;
    std::atomic<std::uint64_t> popup_counter{0};
    // Running downloads: address -> file name shown to the user.
    core::PoisonableMutex<std::map<std::string, std::string>> downloads;
};

// A deep copy of the live settings; the defaults when the mutex is poisoned.
Settings settings_snapshot(AppState& state);

}  // namespace vorn::shell
