#pragma once
// A running shell for the update check and installation: the fake
// framework with AppState (no public server; its active server is a local
// HTTPS update server), the focused local window, Pending, the update facility with a
// key pair made by Debian's minisign tool, and the temporary folder in a
// scratch directory.

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sodium.h>

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "framework/application.h"
#include "net/pending.h"
#include "shell/app_state.h"
#include "support/fake_framework.h"
#include "support/https_test_server.h"
#include "support/minisign_tool.h"
#include "support/scratch_dir.h"

namespace vorn::test {

inline constexpr const char* CHECK_PATH = "/api/v1/apps/updates/agenda/windows/x86_64/1.1.0/";

// A banner as the page receives it.
struct Banner {
    std::string title;
    std::string text;
    std::optional<std::string> accept;
    friend bool operator==(const Banner&, const Banner&) = default;
};

inline void PrintTo(const Banner& banner, std::ostream* out) {
    *out << "{" << banner.title << " | " << banner.text << " | " << banner.accept.value_or("<none>") << "}";
}

class UpdateFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_GE(sodium_init(), 0);
        shell::Settings settings;
        settings.active = server.origin() + "/";
        settings.servers = {{settings.active, "127.0.0.1", 0, 0, 0}};
        state = std::make_shared<shell::AppState>(scratch / "config", settings);
        // Whatever public server the build carries, the check asks the active one.
        state->open_server.clear();
        app.manage(state);
        app.manage(pending);
        auto facility = std::make_shared<fw::UpdateFacility>();
        facility->public_key = release.public_key();
        facility->program_args = {"vorn-agenda://open?path=/agenda/"};
        app.manage(facility);
        fw::WindowSpec window_spec;
        window_spec.label = "settings";
        window_spec.url = "vorn://localhost/index.html";
        ASSERT_TRUE(app.create_window(std::move(window_spec)));
        local = app.fake("settings");
        local->focused = true;
    }

    void serve(const std::string& path, HttpResponse response) {
        std::lock_guard lock(mutex);
        served[path] = std::move(response);
    }
    void serve_json(const std::string& path, const std::string& body) {
        serve(path, http_response(200, "OK", body, {{"Content-Type", "application/json"}}));
    }
    // Publishes `package` at `path`, signed by `key` for `version`, and the
    // check's answer announcing `version` with it.
    void publish(const std::string& path, const std::string& package, const MinisignKey& key,
                 const std::string& version = "1.2.0", const std::string& notes = "") {
        serve(path, http_response(200, "OK", package, {{"Content-Type", "application/octet-stream"}}));
        const std::filesystem::path file = scratch / ("package-" + std::to_string(++published));
        write_bytes(file, package);
        nlohmann::json answer = {{"version", version},
                                 {"notes", notes},
                                 {"platforms",
                                  {{"windows-x86_64",
                                    {{"url", server.origin() + path}, {"signature", key.sign(file, "version:" + version)}}}}}};
        serve_json(CHECK_PATH, answer.dump());
    }
    std::size_t requests_of(const std::string& path) const {
        std::size_t count = 0;
        for (const HttpRequest& request : server.requests()) count += request.target == path ? 1 : 0;
        return count;
    }

    // The banners evaluated in a window, in order.
    static std::vector<Banner> banners(const FakeWindow& window) {
        std::vector<Banner> found;
        for (const std::string& script : window.scripts) {
            const std::size_t start = script.rfind("})(");
            if (script.rfind("(function(d){", 0) != 0 || start == std::string::npos) continue;
            const nlohmann::json payload = nlohmann::json::parse(script.substr(start + 3, script.size() - start - 5));
            Banner banner{payload.at("title"), payload.at("text"), std::nullopt};
            if (!payload.at("accept").is_null()) banner.accept = payload.at("accept").get<std::string>();
            found.push_back(banner);
        }
        return found;
    }

    // The files written under the temporary folder.
    std::vector<std::filesystem::path> written() const {
        std::vector<std::filesystem::path> files;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(temp.path())) {
            if (entry.is_regular_file()) files.push_back(entry.path());
        }
        return files;
    }

    ScratchDir scratch;
    ScratchDir temp;
    EnvVar tmpdir{"TMPDIR", temp.path().string()};
    MinisignKey release{scratch.path(), "release"};
    std::mutex mutex;
    std::map<std::string, HttpResponse> served;
    int published = 0;
    HttpsTestServer server{scratch / "server", [this](const HttpRequest& request) {
                               std::lock_guard lock(mutex);
                               auto it = served.find(request.target);
                               return it != served.end() ? it->second : http_response(404, "Not Found", "");
                           }};
    EnvVar trust{"SSL_CERT_FILE", server.ca_file().string()};
    NoProxyForLoopback direct;
    FakeApp app;
    std::shared_ptr<shell::AppState> state;
    std::shared_ptr<net::Pending> pending = std::make_shared<net::Pending>();
    std::shared_ptr<FakeWindow> local;
};

}  // namespace vorn::test
