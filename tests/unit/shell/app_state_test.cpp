#include "shell/app_state.h"

#include <stdexcept>

#include <gtest/gtest.h>

#include "support/scratch_dir.h"

namespace vorn::shell {
namespace {

void poison(AppState& state) {
    try {
        auto live = state.live_settings.lock();
        live->active.clear();
        throw std::runtime_error("failure inside the critical section");
    } catch (const std::runtime_error&) {
    }
}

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
    poison(state);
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

TEST(ChangeSettings, WritesTheChangeAndAnswersTheChangedCopy) {
    test::ScratchDir dir;
    AppState state(dir.path(), sample());
    auto changed = change_settings(state, [](Settings& settings) {
        settings.auto_open = true;
        return core::ok();
    });
    ASSERT_TRUE(changed.ok()) << changed.error();
    EXPECT_TRUE(changed->auto_open);
    EXPECT_EQ(read_settings(test::read_bytes(dir / std::string(SETTINGS_FILE)).value_or("")), *changed);
}

TEST(ChangeSettings, RefusedChangeWritesNothing) {
    test::ScratchDir dir;
    AppState state(dir.path(), sample());
    auto changed = change_settings(state, [](Settings&) { return core::Status(core::fail("Serveur inconnu.")); });
    ASSERT_FALSE(changed.ok());
    EXPECT_EQ(changed.error(), "Serveur inconnu.");
    EXPECT_FALSE(std::filesystem::exists(dir / std::string(SETTINGS_FILE)));
}

TEST(ChangeSettings, FailedWriteKeepsTheChangeInMemory) {
    test::ScratchDir dir;
    test::write_bytes(dir / "file", "not a directory");
    AppState state(dir / "file", sample());
    auto changed = change_settings(state, [](Settings& settings) {
        settings.active = "https://b.example/";
        return core::ok();
    });
    ASSERT_FALSE(changed.ok());
    EXPECT_EQ(changed.error(), ERR_CONFIG_DIR);
    EXPECT_EQ(settings_snapshot(state).active, "https://b.example/");
}

TEST(ChangeSettings, PoisonedLockAnswersUnavailableWithoutCallingTheChange) {
    test::ScratchDir dir;
    AppState state(dir.path(), sample());
    poison(state);
    bool called = false;
    auto changed = change_settings(state, [&](Settings&) {
        called = true;
        return core::ok();
    });
    ASSERT_FALSE(changed.ok());
    EXPECT_EQ(changed.error(), ERR_SETTINGS_UNAVAILABLE);
    EXPECT_FALSE(called);
}

}  // namespace
}  // namespace vorn::shell
