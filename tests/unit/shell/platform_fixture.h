#pragma once
// A running shell on the fake framework: AppState with two saved servers in a
// scratch configuration directory, and the local window "settings" showing
// the local screen. The server commands' probe is a stand-in that records its
// calls and never reaches the network.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "net/probe_diagnostic.h"
#include "shell/app_state.h"
#include "shell/settings.h"
#include "support/fake_framework.h"
#include "support/scratch_dir.h"

namespace vorn::test {

inline constexpr const char* AGENDA_SERVER = "https://agenda.example/";
inline constexpr const char* OTHER_SERVER = "https://other.example:8443/";

class PlatformFixture : public ::testing::Test {
protected:
    void SetUp() override {
        shell::Settings settings;
        settings.active = AGENDA_SERVER;
        settings.servers = {{AGENDA_SERVER, "agenda.example", 10, 20, 0}, {OTHER_SERVER, "other.example:8443", 0, 0, 0}};
        settings.window = {1200.0, 900.0, false, 1.25};
        start(settings);
    }

    void start(const shell::Settings& settings) {
        state = std::make_shared<shell::AppState>(scratch / "config", settings);
        state->probe = [this](const core::Url& url, std::uint64_t limit_secs) {
            probes.emplace_back(url.href(), limit_secs);
            return probe_answer(url);
        };
        app.manage(state);
        fw::WindowSpec window_spec;
        window_spec.label = "settings";
        window_spec.url = "vorn://localhost/index.html";
        auto created = app.create_window(std::move(window_spec));
        ASSERT_TRUE(created.ok());
        local = app.fake("settings");
    }

    // Changes the live settings as another writer would, without saving.
    template <class F>
    void edit(F&& change) {
        auto guard = state->live_settings.lock();
        change(*guard);
    }
    shell::Settings live() {
        auto guard = state->live_settings.lock();
        return *guard;
    }

    std::filesystem::path settings_file() const { return scratch / "config" / "desktop-settings.json"; }
    // The settings file as written, or nullopt when nothing was written.
    std::optional<shell::Settings> written() const {
        auto text = read_bytes(settings_file());
        if (!text) return std::nullopt;
        return shell::read_settings(*text);
    }
    // Makes every save fail: the configuration directory is a file.
    void break_config_dir() { write_bytes(scratch / "config", "not a directory"); }

    // The stand-in probe's calls (server URL, time limit) and its answer.
    std::vector<std::pair<std::string, std::uint64_t>> probes;
    std::function<net::Diagnostic(const core::Url&)> probe_answer = [](const core::Url& url) {
        net::Diagnostic unreachable = net::failed_diagnostic(url.href(), net::ERR_UNREACHABLE);
        unreachable.address_ok = true;
        return unreachable;
    };

    ScratchDir scratch;
    FakeApp app;
    std::shared_ptr<shell::AppState> state;
    std::shared_ptr<FakeWindow> local;
};

}  // namespace vorn::test
