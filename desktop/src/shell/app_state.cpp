#include "shell/app_state.h"

namespace vorn::shell {

Settings settings_snapshot(AppState& state) {
    auto guard = state.live_settings.lock();
    if (guard.poisoned()) return Settings{};
    const Settings& live = *guard;
    Settings copy;
    copy.version = live.version;
    copy.active = live.active;
    copy.auto_open = live.auto_open;
    copy.servers = clone_servers(live.servers);
    copy.window = live.window;
    return copy;
}

}  // namespace vorn::shell
