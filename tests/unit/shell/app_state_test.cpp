#include "shell/app_state.h"

#include <stdexcept>

#include <gtest/gtest.h>

namespace vorn::shell {
namespace {

Settings sample() {
    Settings s;
    s.version = 1;
    s.active = "https://a.example/";
    s.auto_open = false;
    s.servers = {{"https://a.example/", "A", 1, 2, 3}, {"https://b.example/", "B", 4, 5, 6}};
    s.window = {1000, 700, true, 1.5};
    return s;
}

TEST(SettingsSnapshot, CopiesTheLiveSettings) {
    AppState state("/nonexistent", sample());
    Settings copy = settings_snapshot(state);
    EXPECT_EQ(copy, sample());

    // The copy shares nothing with the live value.
    copy.servers[0].label = "changed";
    {
        auto live = state.live_settings.lock();
        EXPECT_EQ(live->servers[0].label, "A");
        live->servers.pop_back();
    }
    EXPECT_EQ(copy.servers.size(), 2u);
}

TEST(SettingsSnapshot, PoisonedMutexGivesTheDefaults) {
    AppState state("/nonexistent", sample());
    try {
        auto live = state.live_settings.lock();
        live->active.clear();
        throw std::runtime_error("failure inside the critical section");
    } catch (const std::runtime_error&) {
    }
    EXPECT_TRUE(state.live_settings.poisoned());
    EXPECT_TRUE(state.live_settings.lock().poisoned());
    EXPECT_EQ(settings_snapshot(state), Settings{});
    // The lock was released: it can be taken again.
    EXPECT_EQ(settings_snapshot(state), Settings{});
}

TEST(SettingsSnapshot, NormalExitDoesNotPoison) {
    AppState state("/nonexistent", sample());
    {
        auto live = state.live_settings.lock();
        live->auto_open = true;
    }
    EXPECT_FALSE(state.live_settings.poisoned());
    EXPECT_TRUE(settings_snapshot(state).auto_open);
}

}  // namespace
}  // namespace vorn::shell
