// The server test commands: probe_server, save_server and check_active, on a
// stand-in probe (no network).

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "net/discovery_answer.h"
#include "platform_fixture.h"
#include "shell/commands.h"
#include "shell/desktop_state.h"
#include "shell/server_address.h"
#include "shell/server_commands.h"

namespace vorn::test {
namespace {

using nlohmann::json;

constexpr const char* GOOD_ANSWER = R"({"service":"vorn-web","reachable":true,"backend_reachable":true})";
constexpr const char* BACKEND_DOWN = R"({"service":"vorn-web","reachable":true,"backend_reachable":false})";

// The Diagnostic of an answer with this body, as the probe would give it.
net::Diagnostic answered(const core::Url& url, const char* body, std::uint64_t latency_ms) {
    return net::evaluate_discovery(url.href(), true, net::parse_discovery_body(body), latency_ms);
}

class ServerCommandsTest : public PlatformFixture {
protected:
    RecordedCall call(const std::string& command, json args = json::object()) {
        RecordedCall recorded(command, std::move(args), local);
        EXPECT_TRUE(shell::dispatch_command(app, recorded.call)) << command;
        EXPECT_EQ(*recorded.answers, 0) << command << " answered before its task ran";
        app.run_tasks();
        EXPECT_EQ(*recorded.answers, 1) << command;
        return recorded;
    }
    // Every test passes, with this latency.
    void servers_answer(std::uint64_t latency_ms = 34) {
        probe_answer = [latency_ms](const core::Url& url) { return answered(url, GOOD_ANSWER, latency_ms); };
    }
    std::vector<std::string> urls() {
        std::vector<std::string> found;
        for (const auto& server : live().servers) found.push_back(server.url);
        return found;
    }
    std::string save_reply(const net::Diagnostic& diagnostic) {
        return R"({"diagnostic":)" + net::diagnostic_json(diagnostic) + R"(,"state":)" + shell::desktop_state_json(app, live()) + "}";
    }
};

void expect_error(const RecordedCall& recorded, std::string_view text) {
    EXPECT_FALSE(recorded.ok());
    if (recorded.answer->has_value()) {
        EXPECT_EQ(recorded.payload(), text);
    }
}

// probe_server.

TEST_F(ServerCommandsTest, ProbeServerTestsTheNormalisedAddressForTenSeconds) {
    servers_answer(12);
    edit([](shell::Settings& s) { s.servers[0].label = "Mon agenda"; });
    const shell::Settings before = live();
    auto recorded = call("probe_server", {{"address", " Nouveau.Example/agenda/ "}});
    ASSERT_TRUE(recorded.ok());
    const auto url = *core::Url::parse("https://nouveau.example/");
    EXPECT_EQ(recorded.payload(), net::diagnostic_json(answered(url, GOOD_ANSWER, 12)));
    EXPECT_EQ(probes, (std::vector<std::pair<std::string, std::uint64_t>>{{"https://nouveau.example/", 10}}));
    EXPECT_EQ(live(), before);
    EXPECT_FALSE(written());
}

TEST_F(ServerCommandsTest, ProbeServerRepliesAFailedTestForAnAddressThatDoesNotNormalise) {
    struct Case {
        const char* address;
        std::string_view message;
    };
    const Case cases[] = {
        {"", shell::ERR_ADDRESS_EMPTY},
        {" \t ", shell::ERR_ADDRESS_EMPTY},
        {"http://agenda.example/", shell::ERR_ADDRESS_NOT_HTTPS},
        {" agenda.example/?q ", shell::ERR_ADDRESS_NOT_HTTPS},
        {"exa mple.fr", shell::ERR_ADDRESS_INVALID},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        auto recorded = call("probe_server", {{"address", c.address}});
        ASSERT_TRUE(recorded.ok());
        // The address exactly as received, untrimmed.
        EXPECT_EQ(recorded.payload(), net::diagnostic_json(net::failed_diagnostic(c.address, c.message)));
    }
    EXPECT_EQ(json::parse(call("probe_server", {{"address", ""}}).payload()),
              json::parse(R"({"url":"","address_ok":false,"web_ok":false,"backend_ok":false,"latency_ms":0,)"
                          R"("message":"Indiquez l’adresse Web de votre institution."})"));
    EXPECT_TRUE(probes.empty());
}

TEST_F(ServerCommandsTest, AFailedTestIsAReplyNeverAnError) {
    for (std::string_view message : {net::ERR_TIMED_OUT, net::ERR_UNREACHABLE, net::ERR_SECURE_CONNECTION}) {
        SCOPED_TRACE(message);
        probe_answer = [message](const core::Url& url) {
            net::Diagnostic failed = net::failed_diagnostic(url.href(), message);
            failed.address_ok = true;
            return failed;
        };
        auto probed = call("probe_server", {{"address", "agenda.example"}});
        ASSERT_TRUE(probed.ok());
        EXPECT_EQ(json::parse(probed.payload())["message"], message);
        auto checked = call("check_active");
        ASSERT_TRUE(checked.ok());
        EXPECT_EQ(json::parse(checked.payload())["message"], message);
        auto saved = call("save_server", {{"address", "agenda.example"}});
        ASSERT_TRUE(saved.ok());
        EXPECT_EQ(json::parse(saved.payload())["diagnostic"]["message"], message);
    }
    EXPECT_FALSE(written());
}

TEST_F(ServerCommandsTest, ProbeServerIgnoresAPoisonedLock) {
    servers_answer();
    state->live_settings.poison();
    auto recorded = call("probe_server", {{"address", "agenda.example"}});
    ASSERT_TRUE(recorded.ok());
    EXPECT_TRUE(json::parse(recorded.payload())["backend_ok"]);
}

// save_server.

TEST_F(ServerCommandsTest, SaveServerStoresTheNormalFormFirstAndActive) {
    servers_answer(34);
    const std::uint64_t before = shell::now_secs();
    auto recorded = call("save_server", {{"address", "Nouveau.Example/agenda/"}});
    const std::uint64_t after = shell::now_secs();
    ASSERT_TRUE(recorded.ok()) << recorded.payload();
    EXPECT_EQ(probes, (std::vector<std::pair<std::string, std::uint64_t>>{{"https://nouveau.example/", 10}}));

    const shell::Settings saved = live();
    EXPECT_EQ(saved.active, "https://nouveau.example/");
    EXPECT_EQ(urls(), (std::vector<std::string>{"https://nouveau.example/", AGENDA_SERVER, OTHER_SERVER}));
    const shell::ServerProfile& entry = saved.servers.front();
    EXPECT_EQ(entry.label, "nouveau.example");
    EXPECT_GE(entry.last_ok, before);
    EXPECT_LE(entry.last_ok, after);
    EXPECT_EQ(entry.last_latency_ms, 34u);
    EXPECT_EQ(entry.last_opened, 0u);
    EXPECT_EQ(written(), saved);

    const auto url = *core::Url::parse("https://nouveau.example/");
    EXPECT_EQ(recorded.payload(), save_reply(answered(url, GOOD_ANSWER, 34)));
    EXPECT_EQ(json::parse(recorded.payload())["state"]["active"], "https://nouveau.example/");
}

TEST_F(ServerCommandsTest, SavingAKnownServerMovesItFirstKeepingOnlyItsLastOpening) {
    servers_answer(7);
    edit([](shell::Settings& s) {
        s.servers[1].label = "Ancien nom";
        s.servers[1].last_opened = 1700000000;
        s.servers[1].last_ok = 5;
        s.servers.push_back({OTHER_SERVER, "double", 1, 2, 3});  // a second entry of the same key
        s.servers.push_back({"https://third.example/", "third", 0, 0, 0});
    });
    ASSERT_TRUE(call("save_server", {{"address", "https://OTHER.example:8443"}, {"label", ""}}).ok());
    EXPECT_EQ(urls(), (std::vector<std::string>{OTHER_SERVER, AGENDA_SERVER, "https://third.example/"}));
    const shell::ServerProfile entry = live().servers.front();
    EXPECT_EQ(entry.label, "other.example:8443");  // the host label, not the old label
    EXPECT_EQ(entry.last_opened, 1700000000u);       // from the first entry of that key
    EXPECT_EQ(entry.last_latency_ms, 7u);
    EXPECT_GT(entry.last_ok, 5u);
    EXPECT_EQ(live().active, OTHER_SERVER);
}

TEST_F(ServerCommandsTest, TheListKeepsTwelveServers) {
    servers_answer();
    edit([](shell::Settings& s) {
        s.servers.clear();
        for (int i = 1; i <= 12; ++i) s.servers.push_back({"https://s" + std::to_string(i) + ".example/", "", 0, 0, 0});
        s.active = "https://s1.example/";
    });
    ASSERT_TRUE(call("save_server", {{"address", "s13.example"}}).ok());
    ASSERT_EQ(live().servers.size(), 12u);
    EXPECT_EQ(live().servers.front().url, "https://s13.example/");
    EXPECT_EQ(live().servers.back().url, "https://s11.example/");

    ASSERT_TRUE(call("save_server", {{"address", "s5.example"}}).ok());
    ASSERT_EQ(live().servers.size(), 12u);
    EXPECT_EQ(urls().front(), "https://s5.example/");
    EXPECT_EQ(urls()[1], "https://s13.example/");
    EXPECT_EQ(urls().back(), "https://s11.example/");
}

TEST_F(ServerCommandsTest, LabelsAreTrimmedAndCutAtSixtyCodePoints) {
    servers_answer();
    const std::string e_acute = "\u00e9";       // one code point, two bytes
    const std::string e_combining = "e\u0301";  // two code points
    struct Case {
        const char* name;
        std::optional<json> label;  // nullopt: no label member
        std::string saved;
    };
    const Case cases[] = {
        {"missing", std::nullopt, "nouveau.example:8443"},
        {"null", json(nullptr), "nouveau.example:8443"},
        {"empty", "", "nouveau.example:8443"},
        {"only white space", " \t\u00a0\u3000 ", "nouveau.example:8443"},
        {"trimmed at both ends", "\u2003 Greffe de Lyon \n", "Greffe de Lyon"},
        {"60 code points", std::string(60, 'a'), std::string(60, 'a')},
        {"61 code points", std::string(61, 'a'), std::string(60, 'a')},
        {"accented letters count once", [&] {
             std::string text;
             for (int i = 0; i < 61; ++i) text += e_acute;
             return text;
         }(), [&] {
             std::string text;
             for (int i = 0; i < 60; ++i) text += e_acute;
             return text;
         }()},
        {"combining accents count twice", [&] {
             std::string text;
             for (int i = 0; i < 31; ++i) text += e_combining;
             return text;
         }(), [&] {
             std::string text;
             for (int i = 0; i < 30; ++i) text += e_combining;
             return text;
         }()},
        {"the cut is not trimmed again", std::string(59, 'b') + "  c", std::string(59, 'b') + " "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        json args = {{"address", "nouveau.example:8443"}};
        if (c.label) args["label"] = *c.label;
        ASSERT_TRUE(call("save_server", args).ok());
        EXPECT_EQ(live().servers.front().label, c.saved);
        EXPECT_EQ(live().servers.size(), 3u);
    }
}

TEST_F(ServerCommandsTest, AFailedTestChangesNothing) {
    probe_answer = [](const core::Url& url) { return answered(url, BACKEND_DOWN, 40); };
    const shell::Settings before = live();
    auto recorded = call("save_server", {{"address", "nouveau.example"}, {"label", "Nouveau"}});
    ASSERT_TRUE(recorded.ok());
    const json reply = json::parse(recorded.payload());
    EXPECT_TRUE(reply["diagnostic"]["web_ok"]);
    EXPECT_FALSE(reply["diagnostic"]["backend_ok"]);
    EXPECT_EQ(recorded.payload(), save_reply(answered(*core::Url::parse("https://nouveau.example/"), BACKEND_DOWN, 40)));
    EXPECT_EQ(live(), before);
    EXPECT_FALSE(written());
}

TEST_F(ServerCommandsTest, SaveServerRefusesAnAddressThatDoesNotNormalise) {
    servers_answer();
    for (const char* address : {"", "   ", "http://nouveau.example", "nouveau.example#x"}) {
        SCOPED_TRACE(address);
        expect_error(call("save_server", {{"address", address}}), shell::normalize_server_url(address).error());
    }
    EXPECT_TRUE(probes.empty());
    EXPECT_FALSE(written());
}

TEST_F(ServerCommandsTest, SaveServerWithAPoisonedLock) {
    state->live_settings.poison();
    // A failed test replies the default state...
    auto failed = call("save_server", {{"address", "nouveau.example"}});
    ASSERT_TRUE(failed.ok());
    EXPECT_EQ(json::parse(failed.payload())["state"],
              json::parse(R"({"active":"","auto_open":true,"servers":[],"version":"1.0.0","os":"Windows","platform_open":false})"));
    // ...a successful one cannot be kept.
    servers_answer();
    expect_error(call("save_server", {{"address", "nouveau.example"}}), shell::ERR_SETTINGS_UNAVAILABLE);
    EXPECT_FALSE(written());
}

TEST_F(ServerCommandsTest, AFailedWriteIsTheErrorAndTheChangeStaysInMemory) {
    servers_answer();
    break_config_dir();
    expect_error(call("save_server", {{"address", "nouveau.example"}}), shell::ERR_CONFIG_DIR);
    EXPECT_EQ(live().active, "https://nouveau.example/");
    EXPECT_EQ(urls().front(), "https://nouveau.example/");
}

TEST_F(ServerCommandsTest, SettingsAreReadAfterTheProbeNeverLockedAcrossIt) {
    // Another writer changes the settings while the probe runs: the lock is
    // free, and the save builds on that change.
    probe_answer = [this](const core::Url& url) {
        edit([](shell::Settings& s) { s.auto_open = false; s.servers.push_back({"https://meanwhile.example/", "", 0, 0, 0}); });
        return answered(url, GOOD_ANSWER, 3);
    };
    ASSERT_TRUE(call("save_server", {{"address", "nouveau.example"}}).ok());
    EXPECT_FALSE(live().auto_open);
    EXPECT_EQ(urls(), (std::vector<std::string>{"https://nouveau.example/", AGENDA_SERVER, OTHER_SERVER,
                                                "https://meanwhile.example/"}));
    EXPECT_EQ(written(), live());
}

// check_active.

TEST_F(ServerCommandsTest, CheckActiveStampsTheActiveEntryOnSuccess) {
    servers_answer(56);
    edit([](shell::Settings& s) { s.servers.push_back({AGENDA_SERVER, "double", 1, 2, 3}); });
    const std::uint64_t before = shell::now_secs();
    auto recorded = call("check_active");
    ASSERT_TRUE(recorded.ok());
    EXPECT_EQ(probes, (std::vector<std::pair<std::string, std::uint64_t>>{{AGENDA_SERVER, 5}}));
    EXPECT_EQ(recorded.payload(), net::diagnostic_json(answered(*core::Url::parse(AGENDA_SERVER), GOOD_ANSWER, 56)));
    const shell::Settings after = live();
    EXPECT_GE(after.servers[0].last_ok, before);
    EXPECT_EQ(after.servers[0].last_latency_ms, 56u);
    EXPECT_EQ(after.servers[0].label, "agenda.example");
    // Only the first entry of the key.
    EXPECT_EQ(after.servers[2], (shell::ServerProfile{AGENDA_SERVER, "double", 1, 2, 3}));
    EXPECT_EQ(after.servers[1], (shell::ServerProfile{OTHER_SERVER, "other.example:8443", 0, 0, 0}));
    EXPECT_EQ(written(), after);
}

TEST_F(ServerCommandsTest, AFailedCheckChangesNothing) {
    probe_answer = [](const core::Url& url) { return answered(url, BACKEND_DOWN, 40); };
    const shell::Settings before = live();
    auto recorded = call("check_active");
    ASSERT_TRUE(recorded.ok());
    EXPECT_FALSE(json::parse(recorded.payload())["backend_ok"]);
    EXPECT_EQ(live(), before);
    EXPECT_FALSE(written());
}

TEST_F(ServerCommandsTest, CheckActiveNeedsAnActiveServer) {
    servers_answer();
    edit([](shell::Settings& s) { s.active.clear(); });
    expect_error(call("check_active"), shell::ERR_NO_SERVER);
    edit([](shell::Settings& s) { s.active = "http://legacy.example/"; });
    expect_error(call("check_active"), shell::ERR_ADDRESS_NOT_HTTPS);
    // A poisoned lock reads as the default settings, which name no server.
    edit([](shell::Settings& s) { s.active = AGENDA_SERVER; });
    state->live_settings.poison();
    expect_error(call("check_active"), shell::ERR_NO_SERVER);
    EXPECT_TRUE(probes.empty());
    EXPECT_FALSE(written());
}

TEST_F(ServerCommandsTest, AServerRemovedDuringTheCheckIsNotStampedButTheFileIsWritten) {
    probe_answer = [this](const core::Url& url) {
        edit([](shell::Settings& s) { s.servers.erase(s.servers.begin()); });
        return answered(url, GOOD_ANSWER, 9);
    };
    auto recorded = call("check_active");
    ASSERT_TRUE(recorded.ok());
    EXPECT_EQ(urls(), std::vector<std::string>{OTHER_SERVER});
    EXPECT_EQ(live().servers.front().last_ok, 0u);
    EXPECT_EQ(written(), live());
}

TEST_F(ServerCommandsTest, CheckActiveRepliesTheTestWhateverHappensToTheSettings) {
    // Poisoned while the probe runs: no stamp, no file.
    probe_answer = [this](const core::Url& url) {
        state->live_settings.poison();
        return answered(url, GOOD_ANSWER, 9);
    };
    auto poisoned = call("check_active");
    ASSERT_TRUE(poisoned.ok());
    EXPECT_TRUE(json::parse(poisoned.payload())["backend_ok"]);
    EXPECT_FALSE(written());
}

TEST_F(ServerCommandsTest, AFailedWriteOfTheCheckIsDroppedAndTheStampKept) {
    servers_answer(11);
    break_config_dir();
    auto recorded = call("check_active");
    ASSERT_TRUE(recorded.ok());
    EXPECT_TRUE(json::parse(recorded.payload())["backend_ok"]);
    EXPECT_EQ(live().servers.front().last_latency_ms, 11u);
}

}  // namespace
}  // namespace vorn::test
