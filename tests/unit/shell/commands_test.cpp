// The local commands: the caller guard, argument decoding, every command's
// replies and refusals, and the dispatch of the ten names.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "context/app_context.h"
#include "core/text.h"
#include "platform_fixture.h"
#include "shell/commands.h"
#include "shell/desktop_state.h"
#include "shell/platform_windows.h"
#include "shell/server_address.h"

namespace vorn::test {
namespace {

using nlohmann::json;

const std::string DEFAULT_STATE =
    R"({"active":"","auto_open":true,"servers":[],"version":"1.0.0","os":"Windows","platform_open":false})";

const std::vector<std::string> ALL_COMMANDS = {"save_server",   "probe_server",  "check_active", "desktop_state",
                                               "select_server", "remove_server", "set_auto_open", "open_platform",
                                               "module_info",   "open_signup"};

// Arguments that every command accepts.
json valid_args(const std::string& command) {
    if (command == "save_server") return {{"address", "agenda.example"}, {"label", "Agenda"}};
    if (command == "probe_server") return {{"address", "agenda.example"}};
    if (command == "select_server" || command == "remove_server") return {{"url", AGENDA_SERVER}};
    if (command == "set_auto_open") return {{"enabled", false}};
    return json::object();
}

class CommandsTest : public PlatformFixture {
protected:
    // Calls a command from `window` (default: the local window) and runs the
    // tasks it started; the call must have been answered exactly once.
    RecordedCall call(const std::string& command, json args = json::object(),
                      std::shared_ptr<fw::Window> window = nullptr) {
        RecordedCall recorded(command, std::move(args), window ? window : local);
        EXPECT_TRUE(shell::dispatch_command(app, recorded.call)) << command;
        app.run_tasks();
        EXPECT_EQ(*recorded.answers, 1) << command;
        return recorded;
    }
    std::shared_ptr<FakeWindow> window_at(const std::string& label, const std::string& address) {
        fw::WindowSpec window_spec;
        window_spec.label = label;
        window_spec.url = address;
        auto made = std::make_shared<FakeWindow>(window_spec);
        return made;
    }
    std::string state_json() { return shell::desktop_state_json(app, live()); }
};

void expect_refused(const RecordedCall& recorded, std::string_view text, const std::string& what = {}) {
    EXPECT_FALSE(recorded.ok()) << what;
    if (recorded.answer->has_value()) {
        EXPECT_EQ(recorded.payload(), text) << what;
    }
}

// The guard.

TEST_F(CommandsTest, OnlyTheLocalWindowOnTheOwnOriginMayCall) {
    struct Case {
        const char* label;
        const char* address;  // nullptr: the address cannot be read
        std::string_view error;
    };
    const Case cases[] = {
        {"main", "vorn://localhost/index.html", shell::ERR_LOCAL_ONLY},
        {"popup-1", "vorn://localhost/index.html", shell::ERR_LOCAL_ONLY},
        {"Settings", "vorn://localhost/index.html", shell::ERR_LOCAL_ONLY},
        {"settings", "https://agenda.example/agenda/", shell::ERR_LOCAL_ONLY},
        {"settings", "http://localhost/index.html", shell::ERR_LOCAL_ONLY},
        {"settings", "https://localhost/index.html", shell::ERR_LOCAL_ONLY},
        {"settings", "vorn://other/index.html", shell::ERR_LOCAL_ONLY},
        {"settings", "vorn://localhost:8080/index.html", shell::ERR_LOCAL_ONLY},
        {"settings", "about:blank", shell::ERR_LOCAL_ONLY},
        {"settings", nullptr, shell::ERR_LOCAL_WINDOW_UNAVAILABLE},
        {"main", nullptr, shell::ERR_LOCAL_WINDOW_UNAVAILABLE},
    };
    for (const Case& c : cases) {
        auto caller = window_at(c.label, c.address ? c.address : "vorn://localhost/index.html");
        if (!c.address) caller->failing.insert("current_url");
        auto guarded = shell::require_local_window(*caller);
        ASSERT_FALSE(guarded.ok()) << c.label << " " << (c.address ? c.address : "-");
        EXPECT_EQ(guarded.error(), c.error);
        for (const std::string& command : ALL_COMMANDS) {
            auto recorded = call(command, valid_args(command), caller);
            expect_refused(recorded, c.error, command);
        }
    }
    // Nothing changed: no window, no file, same settings, no server tested.
    EXPECT_TRUE(probes.empty());
    EXPECT_FALSE(app.fake("main"));
    EXPECT_FALSE(written());
    EXPECT_EQ(live().active, AGENDA_SERVER);
    EXPECT_EQ(live().servers.size(), 2u);
    EXPECT_TRUE(live().auto_open);

    EXPECT_TRUE(shell::require_local_window(*local).ok());
    EXPECT_TRUE(shell::require_local_window(*window_at("settings", "vorn://localhost/")).ok());
}

TEST_F(CommandsTest, UnknownNamesAreLeftToTheFramework) {
    for (const char* name : {"Desktop_state", "DESKTOP_STATE", "open_external", "", "save_server "}) {
        RecordedCall recorded(name, json::object(), local);
        EXPECT_FALSE(shell::dispatch_command(app, recorded.call)) << name;
        app.run_tasks();
        EXPECT_EQ(*recorded.answers, 0) << name;
    }
}

TEST_F(CommandsTest, ArgumentErrorsComeBeforeTheGuard) {
    struct Case {
        const char* command;
        json args;
        const char* key;
        const char* expected;
    };
    const Case cases[] = {
        {"select_server", json::object(), "url", "texte"},
        {"select_server", {{"url", nullptr}}, "url", "texte"},
        {"select_server", {{"url", 3}}, "url", "texte"},
        {"remove_server", {{"address", AGENDA_SERVER}}, "url", "texte"},
        {"remove_server", {{"url", json::array()}}, "url", "texte"},
        {"set_auto_open", json::object(), "enabled", "booléen"},
        {"set_auto_open", {{"enabled", nullptr}}, "enabled", "booléen"},
        {"set_auto_open", {{"enabled", "true"}}, "enabled", "booléen"},
        {"set_auto_open", {{"enabled", 1}}, "enabled", "booléen"},
        {"open_platform", {{"target", 1}}, "target", "texte"},
        {"open_platform", {{"target", false}}, "target", "texte"},
        {"save_server", json::object(), "address", "texte"},
        {"save_server", {{"address", "x"}, {"label", 5}}, "label", "texte"},
        {"probe_server", {{"address", nullptr}}, "address", "texte"},
    };
    auto platform = window_at("main", "https://agenda.example/agenda/");
    for (const Case& c : cases) {
        for (auto caller : {std::shared_ptr<FakeWindow>(local), platform}) {
            auto recorded = call(c.command, c.args, caller);
            expect_refused(recorded, fw::argument_error(c.command, c.key, c.expected), c.args.dump());
        }
    }
    EXPECT_FALSE(written());
    EXPECT_TRUE(probes.empty());
}

TEST_F(CommandsTest, OtherArgumentMembersAreIgnored) {
    auto recorded = call("set_auto_open", {{"enabled", false}, {"extra", {1, 2}}});
    EXPECT_TRUE(recorded.ok());
    recorded = call("desktop_state", {{"url", 3}});
    EXPECT_TRUE(recorded.ok());
}

// desktop_state.

TEST_F(CommandsTest, DesktopStateRepliesTheSettingsInExactOrder) {
    edit([](shell::Settings& s) { s.servers[1].label = "Autre \"serveur\"\n"; });
    auto recorded = call("desktop_state");
    ASSERT_TRUE(recorded.ok());
    EXPECT_EQ(recorded.payload(),
              R"({"active":"https://agenda.example/","auto_open":true,"servers":[)"
              R"({"url":"https://agenda.example/","label":"agenda.example","last_ok":10,"last_latency_ms":20,"last_opened":0},)"
              R"({"url":"https://other.example:8443/","label":"Autre \"serveur\"\n","last_ok":0,"last_latency_ms":0,"last_opened":0}],)"
              R"("version":"1.0.0","os":"Windows","platform_open":false})");
    EXPECT_FALSE(written());
}

TEST_F(CommandsTest, PlatformOpenFollowsTheMainWindow) {
    ASSERT_TRUE(shell::open_platform_path(app, "/agenda/").ok());
    app.fake("main")->visible = false;
    app.fake("main")->minimized = true;
    EXPECT_EQ(json::parse(call("desktop_state").payload())["platform_open"], true);
    ASSERT_TRUE(app.close("main"));
    EXPECT_EQ(json::parse(call("desktop_state").payload())["platform_open"], false);
}

TEST_F(CommandsTest, PoisonedSettingsGiveDefaultsAndRefuseEveryChange) {
    state->live_settings.poison();
    auto recorded = call("desktop_state");
    ASSERT_TRUE(recorded.ok());
    EXPECT_EQ(recorded.payload(), DEFAULT_STATE);
    for (const char* command : {"select_server", "remove_server", "set_auto_open"}) {
        expect_refused(call(command, valid_args(command)), std::string(shell::ERR_SETTINGS_UNAVAILABLE), command);
    }
    // The lock comes before the address is looked at: an address that would
    // be refused, or is not saved, still gets the lock's refusal.
    for (const char* url : {"http://agenda.example/", "   ", "https://unknown.example/"}) {
        expect_refused(call("select_server", {{"url", url}}), std::string(shell::ERR_SETTINGS_UNAVAILABLE), url);
        expect_refused(call("remove_server", {{"url", url}}), std::string(shell::ERR_SETTINGS_UNAVAILABLE), url);
    }
    EXPECT_FALSE(written());
}

// select_server.

TEST_F(CommandsTest, SelectServerAcceptsAnyFormOfASavedKey) {
    for (const char* form : {"HTTPS://OTHER.EXAMPLE:8443", " other.example:8443/agenda/ ", "https://agenda.example:443",
                             "Agenda.Example"}) {
        std::filesystem::remove(settings_file());
        auto recorded = call("select_server", {{"url", form}});
        ASSERT_TRUE(recorded.ok()) << form << " " << recorded.payload();
        const std::string key = shell::normalize_server_url(form)->href();
        EXPECT_EQ(json::parse(recorded.payload())["active"], key);
        auto file = written();
        ASSERT_TRUE(file) << form;
        EXPECT_EQ(file->active, key);
    }
}

TEST_F(CommandsTest, SelectServerRefusals) {
    struct Case {
        const char* url;
        std::string_view error;
    };
    const Case cases[] = {
        {"https://unknown.example/", shell::ERR_UNKNOWN_SERVER},
        {"https://other.example/", shell::ERR_UNKNOWN_SERVER},
        {"http://agenda.example/", shell::ERR_ADDRESS_NOT_HTTPS},
        {"   ", shell::ERR_ADDRESS_EMPTY},
        {"https://exa mple/", shell::ERR_ADDRESS_INVALID},
    };
    for (const Case& c : cases) expect_refused(call("select_server", {{"url", c.url}}), c.error, c.url);
    EXPECT_FALSE(written());
    EXPECT_EQ(live().active, AGENDA_SERVER);
}

TEST_F(CommandsTest, SelectServerOfTheActiveServerStillWrites) {
    ASSERT_TRUE(call("select_server", {{"url", AGENDA_SERVER}}).ok());
    EXPECT_TRUE(written());
}

// remove_server.

TEST_F(CommandsTest, RemoveServerKeepsTheListAndTheActiveServerConsistent) {
    edit([](shell::Settings& s) {
        s.servers.push_back({"https://third.example/", "third", 0, 0, 0});
        s.servers.push_back({"http://legacy.example/", "legacy", 0, 0, 0});
    });
    struct Case {
        const char* url;
        std::string active;
        std::vector<std::string> servers;
    };
    const Case cases[] = {
        // The active server: the first remaining one becomes active.
        {"agenda.example", "https://other.example:8443/",
         {"https://other.example:8443/", "https://third.example/", "http://legacy.example/"}},
        // Unknown, or not normalising: nothing removed, still written.
        {"https://unknown.example/", "https://other.example:8443/",
         {"https://other.example:8443/", "https://third.example/", "http://legacy.example/"}},
        {"  ", "https://other.example:8443/",
         {"https://other.example:8443/", "https://third.example/", "http://legacy.example/"}},
        // A text that does not normalise is compared exactly as received,
        // surrounding spaces included.
        {" http://legacy.example/ ", "https://other.example:8443/",
         {"https://other.example:8443/", "https://third.example/", "http://legacy.example/"}},
        {"http://legacy.example/", "https://other.example:8443/", {"https://other.example:8443/", "https://third.example/"}},
        {"THIRD.example", "https://other.example:8443/", {"https://other.example:8443/"}},
        {"https://other.example:8443/", "", {}},
        {"https://other.example:8443/", "", {}},
    };
    for (const Case& c : cases) {
        std::filesystem::remove(settings_file());
        auto recorded = call("remove_server", {{"url", c.url}});
        ASSERT_TRUE(recorded.ok()) << c.url << " " << recorded.payload();
        std::vector<std::string> urls;
        for (const auto& server : live().servers) urls.push_back(server.url);
        EXPECT_EQ(urls, c.servers) << c.url;
        EXPECT_EQ(live().active, c.active) << c.url;
        EXPECT_EQ(recorded.payload(), state_json()) << c.url;
        auto file = written();
        ASSERT_TRUE(file) << c.url;
        EXPECT_EQ(*file, live()) << c.url;
    }
}

TEST_F(CommandsTest, RemovingAnInactiveServerKeepsTheActiveOne) {
    ASSERT_TRUE(call("remove_server", {{"url", OTHER_SERVER}}).ok());
    EXPECT_EQ(live().active, AGENDA_SERVER);
    ASSERT_EQ(live().servers.size(), 1u);
}

// set_auto_open and save failures.

TEST_F(CommandsTest, SetAutoOpenWritesTheChoice) {
    auto recorded = call("set_auto_open", {{"enabled", false}});
    ASSERT_TRUE(recorded.ok());
    EXPECT_EQ(json::parse(recorded.payload())["auto_open"], false);
    ASSERT_TRUE(written());
    EXPECT_FALSE(written()->auto_open);
    ASSERT_TRUE(call("set_auto_open", {{"enabled", true}}).ok());
    EXPECT_TRUE(written()->auto_open);
}

TEST_F(CommandsTest, SaveFailuresAreTheErrorButTheChangeStaysInMemory) {
    break_config_dir();
    const std::string error(shell::ERR_CONFIG_DIR);
    expect_refused(call("set_auto_open", {{"enabled", false}}), error);
    EXPECT_FALSE(json::parse(call("desktop_state").payload())["auto_open"]);

    expect_refused(call("select_server", {{"url", OTHER_SERVER}}), error);
    EXPECT_EQ(json::parse(call("desktop_state").payload())["active"], OTHER_SERVER);

    expect_refused(call("remove_server", {{"url", OTHER_SERVER}}), error);
    auto after = json::parse(call("desktop_state").payload());
    EXPECT_EQ(after["active"], AGENDA_SERVER);
    EXPECT_EQ(after["servers"].size(), 1u);
}

// open_platform and open_signup.

TEST_F(CommandsTest, OpenPlatformOpensTheMenuPageOfItsTarget) {
    struct Case {
        json args;
        const char* url;  // of "main" at its creation
    };
    const Case cases[] = {
        {json::object(), "https://agenda.example/agenda/?vorn_app=agenda"},
        {{{"target", nullptr}}, "https://agenda.example/agenda/?vorn_app=agenda"},
        {{{"target", "home"}}, "https://agenda.example/agenda/?vorn_app=agenda"},
        {{{"target", "notes"}}, "https://agenda.example/agenda/notes/?vorn_app=agenda"},
        {{{"target", "settings"}}, "https://agenda.example/agenda/parametrage/?vorn_app=agenda"},
        {{{"target", "office"}}, "https://agenda.example/bureau/app/?vorn_app=agenda"},
        {{{"target", "files"}}, "https://agenda.example/cloud/?vorn_app=agenda"},
    };
    for (const Case& c : cases) {
        auto recorded = call("open_platform", c.args);
        ASSERT_TRUE(recorded.ok()) << c.args.dump() << " " << recorded.payload();
        EXPECT_EQ(recorded.payload(), "null");
        ASSERT_TRUE(app.fake("main"));
        EXPECT_EQ(app.fake("main")->window_spec.url, c.url);
        EXPECT_FALSE(local->visible);
        app.open.erase("main");
        local->visible = true;
    }
}

TEST_F(CommandsTest, OpenPlatformRefusals) {
    for (const char* target : {"Home", "", "page:home", "inconnu"}) {
        expect_refused(call("open_platform", {{"target", target}}), shell::ERR_UNKNOWN_DESTINATION, target);
    }
    EXPECT_FALSE(app.fake("main"));

    edit([](shell::Settings& s) { s.active.clear(); });
    expect_refused(call("open_platform"), std::string(shell::ERR_NO_SERVER));

    edit([](shell::Settings& s) { s.active = AGENDA_SERVER; });
    ASSERT_TRUE(call("open_platform").ok());
    app.fake("main")->url = core::Url::parse("https://other.example:8443/agenda/");
    expect_refused(call("open_platform", {{"target", "notes"}}), std::string(shell::ERR_OTHER_SERVER_OPEN));
}

TEST_F(CommandsTest, OpenSignupDependsOnTheBuiltInPublicServer) {
    auto recorded = call("open_signup");
    if (core::trim_white_space(context::OPEN_SERVER).empty()) {
        expect_refused(recorded, std::string(shell::ERR_NO_SIGNUP));
        EXPECT_FALSE(app.fake("main"));
    } else {
        ASSERT_TRUE(recorded.ok()) << recorded.payload();
        EXPECT_EQ(recorded.payload(), "null");
        EXPECT_EQ(app.fake("main")->window_spec.url, "https://agenda.example/inscription/?outil=agenda&vorn_app=agenda");
    }
}

// module_info.

TEST_F(CommandsTest, ModuleInfoListsThePagesAndTheBuiltInServer) {
    auto recorded = call("module_info");
    ASSERT_TRUE(recorded.ok());
    EXPECT_EQ(recorded.payload(), shell::module_info_json(context::OPEN_SERVER));
}

TEST(ModuleInfoTest, ExactText) {
    const std::string pages =
        R"("pages":[["home","Agenda"],["prepare","Préparer les audiences"],["receive","Mes audiences"],)"
        R"(["notes","Notes"],["board","Tableau de bord"],["settings","Paramétrage des audiences"],)"
        R"j(["office","Outils du bureau"],["files","Mes fichiers (VORN Cloud)"]])j";
    EXPECT_EQ(shell::module_info_json("https://public.example"),
              R"({"name":"VORN Agenda","start":"/agenda/",)" + pages + R"(,"open_server":"https://public.example"})");
    for (const char* none : {"", " ", "\t\n", "\u00a0"}) {
        EXPECT_EQ(shell::module_info_json(none), R"({"name":"VORN Agenda","start":"/agenda/",)" + pages +
                                                     R"(,"open_server":null})")
            << none;
    }
}

// The network commands.

TEST_F(CommandsTest, NetworkCommandsRunAsTasks) {
    for (const char* command : {"save_server", "probe_server", "check_active"}) {
        RecordedCall recorded(command, valid_args(command), local);
        EXPECT_TRUE(shell::dispatch_command(app, recorded.call));
        EXPECT_EQ(*recorded.answers, 0) << command;
        EXPECT_EQ(app.tasks.size(), 1u);
        app.run_tasks();
        EXPECT_EQ(*recorded.answers, 1) << command;
    }
}

}  // namespace
}  // namespace vorn::test
