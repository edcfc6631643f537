/*
 * Reads and changes the live settings under their poisonable lock, so a snapshot never sees a
 * half-made change and each change is written to the file while the lock is still held.
 */
#include "shell/app_state.h"

namespace vorn::shell {

Settings settings_snapshot(AppState& state) {
    auto guard = state.live_settings.lock();
    if (guard.poisoned()) return Settings{};
    return *guard;
}

core::Result<Settings> change_settings(AppState& state, const std::function<core::Status(Settings&)>& change) {
    auto settings = state.live_settings.lock();
    if (settings.poisoned()) return core::fail(ERR_SETTINGS_UNAVAILABLE);
    if (core::Status changed = change(*settings); !changed) return core::fail(changed.error());
    if (core::Status saved = save_settings(state.config_dir, *settings); !saved) return core::fail(saved.error());
    return *settings;
}

}  // namespace vorn::shell
