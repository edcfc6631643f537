// Setup against the fake framework: the shared state, the local window, its
// navigation guard and close rule, and a start-up that writes nothing.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <string>

#include "shell/app_state.h"
#include "shell/settings.h"
#include "shell/setup.h"
#include "support/fake_framework.h"
#include "support/scratch_dir.h"

namespace vorn::shell {
namespace {

namespace fs = std::filesystem;

// Every file under a directory with its bytes and modification time.
std::map<std::string, std::pair<std::string, fs::file_time_type>> tree(const fs::path& root) {
    // Keys are paths relative to root, so two snapshots of the same directory compare equal only
    // when the same names, contents and modification times are all present.
    std::map<std::string, std::pair<std::string, fs::file_time_type>> files;
    // A missing root gives an empty map instead of letting the directory iterator fail.
    if (!fs::exists(root)) return files;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        const std::string name = fs::relative(entry.path(), root).string();
        if (entry.is_regular_file()) {
            // Regular files keep their bytes as well as their time, so a rewrite is caught by
            // either a content change or a newer modification time.
            files[name] = {*test::read_bytes(entry.path()), entry.last_write_time()};
        } else {
            // Folders have no bytes to compare, so they get a fixed marker and their time; an
            // added or removed folder still changes the map.
            files[name] = {"<dir>", entry.last_write_time()};
        }
    }
    return files;
}

// Each test gets a scratch home with HOME, the XDG config and data homes and TMPDIR pointed inside
// it. Members are built in declaration order, so home exists before the EnvVars build paths from
// it, and app is built only after the environment is in place.
class SetupTest : public ::testing::Test {
protected:
    test::ScratchDir home;
    test::EnvVar home_var{"HOME", (home / "home").string()};
    test::EnvVar config_var{"XDG_CONFIG_HOME", (home / "config").string()};
    test::EnvVar data_var{"XDG_DATA_HOME", (home / "data").string()};
    // Given nullopt, the variable is treated as absent, as
    // UnresolvableConfigurationDirectoryFailsBeforeAnything relies on. No seed address reaches
    // setup unless a derived fixture such as SetupLinksTest sets one.
    test::EnvVar seed_var{"VORN_APP_URL", std::nullopt};
    test::EnvVar tmpdir{"TMPDIR", (home / "tmp").string()};
    test::FakeApp app;

    // This is the XDG_CONFIG_HOME form of the expected folder. RelativeConfigHomeFallsBackToHome
    // shows the HOME/.config form.
    fs::path config_dir() const { return home / "config" / "app.vorn.agenda"; }
    // The local window is labelled "settings". After a real close the fake returns null for it, as
    // ClosingWithoutThePlatformWindowCloses checks.
    std::shared_ptr<test::FakeWindow> local() { return app.fake("settings"); }
};

TEST_F(SetupTest, OpensTheLocalWindowOnTheLocalScreen) {
    // The window spec is the one recorded by the fake's create_window, so the asserts below check
    // exactly what setup asked for.
    ASSERT_TRUE(setup_application(app));
    ASSERT_EQ(app.created, std::vector<std::string>{"settings"});
    const fw::WindowSpec& window_spec = local()->window_spec;
    EXPECT_EQ(window_spec.url, "vorn://localhost/index.html");
    EXPECT_EQ(window_spec.title, "VORN Agenda");
    EXPECT_EQ(window_spec.width, 980);
    EXPECT_EQ(window_spec.height, 680);
    EXPECT_EQ(window_spec.min_width, 420);
    EXPECT_EQ(window_spec.min_height, 560);
    EXPECT_TRUE(window_spec.centred);
    EXPECT_TRUE(window_spec.visible);
    EXPECT_FALSE(window_spec.maximized);
    EXPECT_TRUE(window_spec.init_scripts.empty());
    // The guard is part of the window from its creation, so the first page passes it.
    ASSERT_TRUE(window_spec.hooks.navigation);
    EXPECT_TRUE(local()->navigation_allowed(window_spec.url));
    EXPECT_TRUE(local()->close_handler);
}

// Overriding create_window records whether state<AppState>() is already set at the moment the
// window is requested. This pins the order of the two steps: state first, window second.
TEST_F(SetupTest, RegistersTheStateBeforeTheWindowExists) {
    struct RecordingApp : test::FakeApp {
        bool state_at_creation = false;
        fw::Result<std::shared_ptr<fw::Window>> create_window(fw::WindowSpec window_spec) override {
            state_at_creation = state<AppState>() != nullptr;
            return test::FakeApp::create_window(std::move(window_spec));
        }
    } recording;
    ASSERT_TRUE(setup_application(recording));
    EXPECT_TRUE(recording.state_at_creation);
}

// Setup resolves the config folder and keeps default Settings, but it neither creates the folder
// nor writes a file into it.
TEST_F(SetupTest, FirstRunWritesNothing) {
    ASSERT_TRUE(setup_application(app));
    auto state = app.state<AppState>();
    ASSERT_TRUE(state);
    EXPECT_EQ(state->config_dir, config_dir());
    EXPECT_EQ(settings_snapshot(*state), Settings{});
    EXPECT_FALSE(fs::exists(config_dir()));
}

TEST_F(SetupTest, CleanedSettingsStayInMemoryAndTheFilesAreUntouched) {
    const std::string settings_text =
        R"({"version":3,"active":"https://old.example","servers":[{"url":"https://old.example"}],)"
        R"("window":{"width":500,"height":5000,"zoom":3.5}})";
    test::write_bytes(config_dir() / "desktop-settings.json", settings_text);
    test::write_bytes(config_dir() / "server-url.txt", "seed.example\n");
    // Old enough that a rewrite would show in the modification time.
    for (const char* name : {"desktop-settings.json", "server-url.txt"}) {
        fs::last_write_time(config_dir() / name, fs::file_time_type::clock::now() - std::chrono::hours(24));
    }
    // The snapshot is taken after backdating, so the comparison at the end includes those older
    // times.
    const auto before = tree(config_dir());

    ASSERT_TRUE(setup_application(app));

    Settings live = settings_snapshot(*app.state<AppState>());
    ASSERT_EQ(live.servers.size(), 1u);
    EXPECT_EQ(live.servers[0].url, "https://seed.example/");
    EXPECT_EQ(live.active, "https://seed.example/");
    EXPECT_EQ(live.window.zoom, 2.0);
    EXPECT_EQ(live.window.width, 860.0);
    EXPECT_EQ(live.window.height, 4320.0);
    EXPECT_EQ(live.version, 1u);
    // Equal trees mean no file in the config folder was added, removed, rewritten or touched.
    EXPECT_EQ(tree(config_dir()), before);
}

// With both XDG_CONFIG_HOME and HOME absent, there is no base for the config folder. Setup returns
// ERR_CONFIG_DIR before it registers state or creates a window.
TEST_F(SetupTest, UnresolvableConfigurationDirectoryFailsBeforeAnything) {
    test::EnvVar no_config{"XDG_CONFIG_HOME", std::nullopt};
    test::EnvVar no_home{"HOME", std::nullopt};
    auto result = setup_application(app);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), ERR_CONFIG_DIR);
    EXPECT_TRUE(app.created.empty());
    EXPECT_EQ(app.state<AppState>(), nullptr);
}

// A relative XDG_CONFIG_HOME is not used. The folder is built from HOME as
// HOME/.config/app.vorn.agenda instead.
TEST_F(SetupTest, RelativeConfigHomeFallsBackToHome) {
    test::EnvVar relative{"XDG_CONFIG_HOME", "relative/config"};
    ASSERT_TRUE(setup_application(app));
    EXPECT_EQ(app.state<AppState>()->config_dir, home / "home" / ".config" / "app.vorn.agenda");
}

// The fake's failure text passes through unchanged as setup's error. State was already registered
// because it comes before the window, and link registration comes after the window, so
// data/applications is never created.
TEST_F(SetupTest, WindowCreationFailureEndsSetupWithItsText) {
    app.failing_creations.insert("settings");
    auto result = setup_application(app);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), "création impossible");
    EXPECT_NE(app.state<AppState>(), nullptr);
    EXPECT_FALSE(fs::exists(home / "data" / "applications"));  // nothing after the failed step
}

// Registration writes the desktop entry under XDG_DATA_HOME/applications and adds the
// default-handler line to mimeapps.list under XDG_CONFIG_HOME.
TEST_F(SetupTest, RegistersTheLinkScheme) {
    ASSERT_TRUE(setup_application(app));
    auto entry = test::read_bytes(home / "data" / "applications" / "app.vorn.agenda.desktop");
    ASSERT_TRUE(entry);
    EXPECT_NE(entry->find("MimeType=x-scheme-handler/vorn-agenda;\n"), std::string::npos);
    auto list = test::read_bytes(home / "config" / "mimeapps.list");
    ASSERT_TRUE(list);
    EXPECT_NE(list->find("x-scheme-handler/vorn-agenda=app.vorn.agenda.desktop\n"), std::string::npos);
}

// A folder in TMPDIR named vorn-agenda-update- plus a suffix is removed together with its
// download. A sibling that only shares the vorn-agenda- start is kept.
TEST_F(SetupTest, RemovesThePackageFolderThatAKilledRunLeft) {
    const fs::path left = home / "tmp" / "vorn-agenda-update-K1lled";
    test::write_bytes(left / "vorn-agenda-update.download", "MZ");
    test::write_bytes(home / "tmp" / "vorn-agenda-other" / "kept", "not the program's");
    ASSERT_TRUE(setup_application(app));
    EXPECT_FALSE(fs::exists(left));
    EXPECT_TRUE(fs::exists(home / "tmp" / "vorn-agenda-other" / "kept"));
}

TEST_F(SetupTest, StartsOneThreadForTheDelayedUpdateCheck) {
    ASSERT_TRUE(setup_application(app));
    EXPECT_EQ(app.threads.size(), 1u);
    // The thread waits; nothing is checked while setup runs.
    EXPECT_TRUE(app.tasks.empty());
}

// A failed thread start fails all of setup, unlike a failed link registration. The error is a
// fixed message followed by the description of the start error.
TEST_F(SetupTest, FailsWhenTheUpdateCheckThreadCannotStart) {
    app.thread_start_fails = true;
    const core::Status status = setup_application(app);
    ASSERT_FALSE(status);
    EXPECT_EQ(status.error(),
              "La recherche automatique de mise à jour n’a pas pu être programmée : ressource temporairement indisponible");
}

// A plain file at the data-home path makes the desktop entry impossible to write. Setup still
// succeeds and the window keeps its close handler, so the registration's result does not stop
// setup.
TEST_F(SetupTest, FailedRegistrationIsIgnored) {
    test::write_bytes(home / "data", "a file where the data home should be");
    ASSERT_TRUE(setup_application(app));
    EXPECT_TRUE(local());
    EXPECT_TRUE(local()->close_handler);
}

// Each case gives the address fed to the navigation hook, the verdict expected from it, and
// whether one installation task gets queued.
struct GuardCase {
    const char* address;
    bool allowed;
    bool installs = false;  // starts the installation task
};

class SettingsGuardTest : public SetupTest, public ::testing::WithParamInterface<GuardCase> {};

TEST_P(SettingsGuardTest, AllowsOnlyTheOwnOrigin) {
    ASSERT_TRUE(setup_application(app));
    // The streamed address names the failing case in the test output.
    EXPECT_EQ(local()->navigation_allowed(GetParam().address), GetParam().allowed) << GetParam().address;
    EXPECT_EQ(app.tasks.size(), GetParam().installs ? 1u : 0u);
    // A refused address goes nowhere else.
    EXPECT_TRUE(app.opened_with_system.empty());
    EXPECT_EQ(app.created, std::vector<std::string>{"settings"});
}

// Only scheme vorn, host localhost, no port and a non-empty host pass. The path
// /__vorn_update__/install without a trailing slash is refused on any origin, ignoring query and
// fragment, and queues exactly one task. With a trailing slash it is an ordinary local page and is
// allowed.
INSTANTIATE_TEST_SUITE_P(Addresses, SettingsGuardTest,
                         ::testing::Values(GuardCase{"vorn://localhost/index.html", true},
                                           GuardCase{"vorn://localhost/", true},
                                           GuardCase{"vorn://localhost/main.js?x=1#top", true},
                                           GuardCase{"vorn://localhost/__vorn_update__/install/", true},
                                           GuardCase{"vorn://localhost/__vorn_update__/install", false, true},
                                           GuardCase{"vorn://localhost/__vorn_update__/install?a=1#b", false, true},
                                           GuardCase{"https://x/__vorn_update__/install", false, true},
                                           GuardCase{"https://example.com/", false},
                                           GuardCase{"about:blank", false},
                                           GuardCase{"data:text/html,<p>hi</p>", false},
                                           GuardCase{"vorn://other-host/index.html", false},
                                           GuardCase{"vorn://localhost:8080/index.html", false},
                                           GuardCase{"vorn:///index.html", false},
                                           GuardCase{"http://localhost/index.html", false},
                                           GuardCase{"https://localhost/index.html", false},
                                           GuardCase{"http://vorn.localhost/index.html", false},
                                           GuardCase{"file:///index.html", false}));

// With no window labelled "main", the close goes ahead and the local window is destroyed; close
// returns true.
TEST_F(SetupTest, ClosingWithoutThePlatformWindowCloses) {
    ASSERT_TRUE(setup_application(app));
    EXPECT_TRUE(app.close("settings"));
    EXPECT_EQ(app.fake("settings"), nullptr);
}

// When "main" exists, even hidden, the close of the local window is prevented (close returns
// false) and the window is hidden instead, with "hide" as the last operation recorded.
TEST_F(SetupTest, ClosingWhileThePlatformWindowExistsHides) {
    ASSERT_TRUE(setup_application(app));
    fw::WindowSpec main_spec;
    main_spec.label = "main";
    main_spec.url = "https://agenda.example/agenda/";
    main_spec.visible = false;  // hidden still counts
    ASSERT_TRUE(app.create_window(main_spec));

    EXPECT_FALSE(app.close("settings"));
    ASSERT_TRUE(local());
    EXPECT_FALSE(local()->visible);
    EXPECT_EQ(local()->operations.back(), "hide");
}

// When hiding fails, the close is still prevented: the window stays open rather than being
// destroyed.
TEST_F(SetupTest, CloseStaysPreventedWhenHidingFails) {
    ASSERT_TRUE(setup_application(app));
    fw::WindowSpec main_spec;
    main_spec.label = "main";
    main_spec.url = "https://agenda.example/agenda/";
    ASSERT_TRUE(app.create_window(main_spec));
    local()->failing.insert("hide");

    EXPECT_FALSE(app.close("settings"));
    EXPECT_TRUE(local());
}


// Links of the launch and of later launches.

class SetupLinksTest : public SetupTest {
protected:
    test::EnvVar seed{"VORN_APP_URL", "agenda.example"};
};

// The percent-encoded path decodes to /agenda/notes/ and is joined to the seed origin with the
// query vorn_app=agenda. The main window is created after the local one, which is then hidden.
TEST_F(SetupLinksTest, ALaunchLinkOpensItsPageAndHidesTheLocalWindow) {
    app.links_at_launch = {"vorn-agenda://open?path=%2Fagenda%2Fnotes%2F"};
    ASSERT_TRUE(setup_application(app));
    ASSERT_EQ(app.created, (std::vector<std::string>{"settings", "main"}));
    EXPECT_EQ(app.fake("main")->window_spec.url, "https://agenda.example/agenda/notes/?vorn_app=agenda");
    EXPECT_FALSE(local()->visible);
    // The local window's close rule is in place all the same.
    EXPECT_FALSE(app.close("settings"));
}

// Links are handled in the order given and share one main window. The second link moves it to
// /v/3, so that is its current address at the end.
TEST_F(SetupLinksTest, LaunchLinksOpenInOrder) {
    app.links_at_launch = {"vorn-agenda://open?path=/cloud/", "vorn-agenda://open?path=/v/3"};
    ASSERT_TRUE(setup_application(app));
    ASSERT_TRUE(app.fake("main"));
    EXPECT_EQ(app.fake("main")->url->href(), "https://agenda.example/v/3");
}

// /admin/ is not an accepted page, so no main window is created. The local window stays visible
// and instead receives one script.
TEST_F(SetupLinksTest, ALaunchLinkWithoutAnAcceptablePageRefreshesTheLocalWindow) {
    app.links_at_launch = {"vorn-agenda://open?path=%2Fadmin%2F"};
    ASSERT_TRUE(setup_application(app));
    EXPECT_EQ(app.created, std::vector<std::string>{"settings"});
    EXPECT_TRUE(local()->visible);
    // The && check makes the script do nothing on a page that has no refreshDesktopState function.
    EXPECT_EQ(local()->scripts, std::vector<std::string>{"window.refreshDesktopState&&window.refreshDesktopState()"});
}

// When the launch links cannot be read, setup carries on as if there were none: no main window and
// no script, and the close rule is still installed.
TEST_F(SetupLinksTest, LaunchLinksThatCannotBeReportedAreIgnored) {
    app.links_at_launch = {"vorn-agenda://open?path=/cloud/"};
    app.launch_links_fail = true;
    ASSERT_TRUE(setup_application(app));
    EXPECT_EQ(app.created, std::vector<std::string>{"settings"});
    EXPECT_TRUE(local()->scripts.empty());
    EXPECT_TRUE(local()->close_handler);
}

// The listener installed by setup takes a JSON array of links. Each later event opens its page the
// same way a launch link does.
TEST_F(SetupLinksTest, NewLinkEventsOpenTheirPagesForTheRestOfTheRun) {
    ASSERT_TRUE(setup_application(app));
    ASSERT_TRUE(app.link_listener);
    app.link_listener(R"(["vorn-agenda://open?path=%2Fcloud%2F"])");
    ASSERT_TRUE(app.fake("main"));
    EXPECT_EQ(app.fake("main")->window_spec.url, "https://agenda.example/cloud/?vorn_app=agenda");
}

}  // namespace
}  // namespace vorn::shell
