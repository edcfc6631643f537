// The platform windows: opening "main", its close handler, popups and the
// way back to the local window.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "platform_fixture.h"
#include "shell/navigation.h"
#include "shell/page_additions.h"
#include "shell/platform_windows.h"
#include "shell/server_address.h"

namespace vorn::test {
namespace {

using shell::open_platform_path;

// The two scripts the local window receives: a refresh after main closes, and the server form on
// request. Each one checks that its function exists before calling it.
const std::string REFRESH = "window.refreshDesktopState&&window.refreshDesktopState()";
const std::string SHOW_FORM = "window.showServerSettings&&window.showServerSettings()";

class PlatformWindowsTest : public PlatformFixture {
protected:
    // Null when no window labelled "main" is open, which several tests check with EXPECT_FALSE.
    std::shared_ptr<FakeWindow> main() { return app.fake("main"); }
    // Opens "main" on its first page and forgets the file written then.
    void open_main() {
        // A first opening writes the settings file with the server's stamp and records window
        // operations. Removing the file and clearing the operations lets a test see only what its
        // own step writes and does.
        ASSERT_TRUE(open_platform_path(app, "/agenda/").ok());
        std::filesystem::remove(settings_file());
        main()->operations.clear();
    }
    // Empty when the fake window reports no current address.
    std::string main_href() { return main()->url ? main()->url->href() : std::string(); }
};

// A first opening builds main from the live settings. The size, maximised state and zoom 1.25 come
// from SetUp; the title and minimum size are fixed; the init script is the page additions; a close
// handler is installed. It also hides the local window and stamps the active server's last_opened
// with the current time.
TEST_F(PlatformWindowsTest, FirstOpeningCreatesMainWithTheAppPairAndStampsTheServer) {
    // The clock is read before and after, so the stamp can be bounded without controlling time.
    const std::uint64_t before = shell::now_secs();
    ASSERT_TRUE(open_platform_path(app, "/agenda/").ok());
    const std::uint64_t after = shell::now_secs();

    auto window = main();
    ASSERT_TRUE(window);
    EXPECT_EQ(window->window_spec.url, "https://agenda.example/agenda/?vorn_app=agenda");
    EXPECT_EQ(window->window_spec.title, "VORN Agenda");
    EXPECT_EQ(window->window_spec.width, 1200.0);
    EXPECT_EQ(window->window_spec.height, 900.0);
    EXPECT_EQ(window->window_spec.min_width, 860.0);
    EXPECT_EQ(window->window_spec.min_height, 640.0);
    EXPECT_FALSE(window->window_spec.maximized);
    EXPECT_EQ(window->zoom, 1.25);
    EXPECT_EQ(window->window_spec.init_scripts, std::vector<std::string>{shell::page_additions_script()});
    EXPECT_TRUE(window->close_handler);
    // The window's own first page passes its navigation hook.
    EXPECT_TRUE(window->navigation_allowed(window->window_spec.url));
    EXPECT_FALSE(local->visible);

    auto file = written();
    ASSERT_TRUE(file);
    ASSERT_EQ(file->servers.size(), 2u);
    EXPECT_GE(file->servers[0].last_opened, before);
    EXPECT_LE(file->servers[0].last_opened, after);
    // Only the active server, at index 0, is stamped; the other keeps the 0 given in SetUp.
    EXPECT_EQ(file->servers[1].last_opened, 0u);
    // The stamp in memory equals the stamp on disk.
    EXPECT_EQ(live().servers[0].last_opened, file->servers[0].last_opened);
}

TEST_F(PlatformWindowsTest, MaximisedStateOfTheSettingsIsUsedAtCreation) {
    edit([](shell::Settings& s) { s.window.maximized = true; });
    // Without a path the first page is /agenda/, still with the pair.
    ASSERT_TRUE(open_platform_path(app, std::nullopt).ok());
    EXPECT_TRUE(main()->window_spec.maximized);
    EXPECT_EQ(main()->window_spec.url, "https://agenda.example/agenda/?vorn_app=agenda");
}

TEST_F(PlatformWindowsTest, AppPairGoesAfterAnyQueryAndBeforeTheFragment) {
    struct Case {
        const char* path;
        const char* url;
    };
    // The pair is appended after an existing query with "&", goes straight after an empty "?", and
    // comes before any "#" fragment. Spaces in the path are percent-encoded.
    const Case cases[] = {
        {"/", "https://agenda.example/?vorn_app=agenda"},
        {"/inscription/?outil=agenda", "https://agenda.example/inscription/?outil=agenda&vorn_app=agenda"},
        {"/agenda/?", "https://agenda.example/agenda/?vorn_app=agenda"},
        {"/agenda/#semaine", "https://agenda.example/agenda/?vorn_app=agenda#semaine"},
        {"/agenda/?jour=3#semaine", "https://agenda.example/agenda/?jour=3&vorn_app=agenda#semaine"},
        {"/agenda/a b/", "https://agenda.example/agenda/a%20b/?vorn_app=agenda"},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(open_platform_path(app, c.path).ok()) << c.path;
        EXPECT_EQ(main()->window_spec.url, c.url) << c.path;
        // Erasing "main" from app.open makes each case a first opening instead of a navigation of
        // the window left by the last case.
        app.open.erase("main");
    }
}

TEST_F(PlatformWindowsTest, InvalidPathsAreRefusedBeforeAnyWindowChanges) {
    // A path must start with a single "/". An empty path, a relative path, a leading "//" and a
    // backslash after the slash are all refused with ERR_INVALID_PAGE.
    for (const char* path : {"", "x", "agenda/", "//x", "//other.example/agenda/", "/\\other.example/agenda/",
                             "/\\\\other.example/"}) {
        auto opened = open_platform_path(app, path);
        ASSERT_FALSE(opened.ok()) << path;
        EXPECT_EQ(opened.error(), shell::ERR_INVALID_PAGE) << path;
    }
    // The refusals come before any change: no main, no file written, and the local window still
    // shown.
    EXPECT_FALSE(main());
    EXPECT_FALSE(written());
    EXPECT_TRUE(local->visible);
}

TEST_F(PlatformWindowsTest, WithoutAUsableActiveServerNothingOpens) {
    // An empty active address gives ERR_NO_SERVER; an http address gives ERR_ADDRESS_NOT_HTTPS.
    edit([](shell::Settings& s) { s.active.clear(); });
    auto opened = open_platform_path(app, "/agenda/");
    ASSERT_FALSE(opened.ok());
    EXPECT_EQ(opened.error(), shell::ERR_NO_SERVER);

    edit([](shell::Settings& s) { s.active = "http://agenda.example/"; });
    opened = open_platform_path(app, "/agenda/");
    ASSERT_FALSE(opened.ok());
    EXPECT_EQ(opened.error(), shell::ERR_ADDRESS_NOT_HTTPS);

    // A poisoned settings lock gives the default settings, which name no server.
    edit([](shell::Settings& s) { s.active = AGENDA_SERVER; });
    // A poisoned lock yields the default settings, which name no active server, so the address
    // restored just above is not seen.
    state->live_settings.poison();
    opened = open_platform_path(app, "/agenda/");
    ASSERT_FALSE(opened.ok());
    EXPECT_EQ(opened.error(), shell::ERR_NO_SERVER);
    EXPECT_FALSE(main());
}

// For an open main, the window's current address is read and checked, then main navigates without
// the pair and is unminimized, shown and focused. The local window keeps its state and nothing is
// saved.
TEST_F(PlatformWindowsTest, SecondPageNavigatesMainWithoutThePairAndWritesNothing) {
    open_main();
    local->visible = true;
    main()->minimized = true;
    main()->visible = false;
    ASSERT_TRUE(open_platform_path(app, "/agenda/notes/").ok());
    EXPECT_EQ(main_href(), "https://agenda.example/agenda/notes/");
    EXPECT_EQ(main()->operations,
              (std::vector<std::string>{"current_url", "navigate", "unminimize", "show", "set_focus"}));
    EXPECT_TRUE(main()->visible);
    EXPECT_TRUE(local->visible);
    EXPECT_FALSE(written());
    // No second "main" is created; the existing one is reused.
    EXPECT_EQ(app.created, (std::vector<std::string>{"settings", "main"}));
}

TEST_F(PlatformWindowsTest, WithoutAPathTheExistingMainIsOnlyBroughtForward) {
    open_main();
    ASSERT_TRUE(open_platform_path(app, std::nullopt).ok());
    // Without a path the navigate step is skipped; only the origin check and bringing main forward
    // remain.
    EXPECT_EQ(main()->operations, (std::vector<std::string>{"current_url", "unminimize", "show", "set_focus"}));
}

TEST_F(PlatformWindowsTest, MainShowingAnotherOriginRefusesEveryPage) {
    open_main();
    // Any shown origin other than the active server's, such as another port or scheme, about:blank
    // or data:, gives ERR_OTHER_SERVER_OPEN after reading current_url only. Main keeps its page.
    for (const char* shown : {"https://other.example:8443/agenda/", "https://agenda.example:444/agenda/",
                              "http://agenda.example/agenda/", "about:blank", "data:text/html,x"}) {
        main()->url = core::Url::parse(shown);
        main()->operations.clear();
        auto opened = open_platform_path(app, "/agenda/notes/");
        ASSERT_FALSE(opened.ok()) << shown;
        EXPECT_EQ(opened.error(), shell::ERR_OTHER_SERVER_OPEN) << shown;
        EXPECT_EQ(main_href(), core::Url::parse(shown)->href());
        EXPECT_EQ(main()->operations, std::vector<std::string>{"current_url"}) << shown;
    }
    EXPECT_FALSE(written());
}

TEST_F(PlatformWindowsTest, AfterTheActiveServerChangedMainOfTheFormerServerRefuses) {
    open_main();
    // Main still shows the former server, so switching the active server makes the same origin
    // check fail.
    edit([](shell::Settings& s) { s.active = OTHER_SERVER; });
    auto opened = open_platform_path(app, "/agenda/");
    ASSERT_FALSE(opened.ok());
    EXPECT_EQ(opened.error(), shell::ERR_OTHER_SERVER_OPEN);
    EXPECT_EQ(main_href(), "https://agenda.example/agenda/?vorn_app=agenda");
}

TEST_F(PlatformWindowsTest, WindowFailuresOfAnExistingMainAreReturnedUnchanged) {
    struct Case {
        const char* failing;
        bool ok;
        std::vector<std::string> operations;
    };
    // The steps run as current_url, navigate, unminimize, show, set_focus. A failing current_url,
    // navigate or show stops there and returns its error. A failing unminimize is ignored. A
    // failing set_focus is returned after every step ran.
    const Case cases[] = {
        {"current_url", false, {"current_url"}},
        {"navigate", false, {"current_url", "navigate"}},
        {"unminimize", true, {"current_url", "navigate", "unminimize", "show", "set_focus"}},
        {"show", false, {"current_url", "navigate", "unminimize", "show"}},
        {"set_focus", false, {"current_url", "navigate", "unminimize", "show", "set_focus"}},
    };
    open_main();
    for (const Case& c : cases) {
        main()->failing = {c.failing};
        main()->operations.clear();
        auto opened = open_platform_path(app, "/agenda/notes/");
        EXPECT_EQ(opened.ok(), c.ok) << c.failing;
        if (!c.ok) {
            // The fake's error for a failing operation is "échec " followed by its name, and the
            // caller gets it unchanged.
            EXPECT_EQ(opened.error(), std::string("échec ") + c.failing);
        }
        EXPECT_EQ(main()->operations, c.operations) << c.failing;
    }
}

// When main cannot be created, the local window stays visible and no stamp is kept, in memory or
// on disk.
TEST_F(PlatformWindowsTest, FailedCreationChangesNothingElse) {
    app.failing_creations.insert("main");
    auto opened = open_platform_path(app, "/agenda/");
    ASSERT_FALSE(opened.ok());
    EXPECT_EQ(opened.error(), "création impossible");
    EXPECT_TRUE(local->visible);
    EXPECT_FALSE(written());
    EXPECT_EQ(live().servers[0].last_opened, 0u);
}

// Hiding the local window and saving the settings are side steps; their failures do not fail the
// opening.
TEST_F(PlatformWindowsTest, CreationSucceedsWhenTheSideStepsFail) {
    local->failing = {"hide"};
    break_config_dir();
    ASSERT_TRUE(open_platform_path(app, "/agenda/").ok());
    EXPECT_TRUE(main());
    // The stamp stays in memory for the next save.
    EXPECT_NE(live().servers[0].last_opened, 0u);
}

// With no local window there is nothing to hide, and main is still created.
TEST_F(PlatformWindowsTest, CreationWithoutTheLocalWindow) {
    app.open.erase("settings");
    ASSERT_TRUE(open_platform_path(app, "/agenda/").ok());
    EXPECT_TRUE(main());
}

// The active server is not in the list, so no entry is stamped, yet the settings file is still
// written.
TEST_F(PlatformWindowsTest, StampWithAnActiveServerMissingFromTheListStillWrites) {
    edit([](shell::Settings& s) { s.active = "https://unlisted.example/"; });
    ASSERT_TRUE(open_platform_path(app, "/agenda/").ok());
    auto file = written();
    ASSERT_TRUE(file);
    EXPECT_EQ(file->servers[0].last_opened, 0u);
    EXPECT_EQ(file->servers[1].last_opened, 0u);
}

// Closing "main".

struct CloseCase {
    const char* name;
    bool maximized;
    // Scale reported by the window; the stored size is the physical size divided by it.
    double scale;
    // Physical inner size reported by the window.
    fw::PhysicalSize size;
    std::set<std::string> failing;
    double width;  // expected in the settings afterwards
    double height;
};

TEST_F(PlatformWindowsTest, ClosingMainStoresItsStateAndBringsBackTheLocalWindow) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const double tiny = std::numeric_limits<double>::denorm_min();
    // At scale 2, {2000,1400} stores 1000×700. At 1.5 the division is not rounded. A maximised
    // window stores maximised but keeps the previous 1200×900. An unreadable scale counts as 1, so
    // 1300×800 is stored as is. An unreadable size, a zero dimension, or a scale that is zero,
    // negative, NaN, infinite or subnormal keeps the previous 1200×900.
    const CloseCase cases[] = {
        {"unmaximised", false, 1.0, {1500, 1000}, {}, 1500.0, 1000.0},
        {"scale two", false, 2.0, {2000, 1400}, {}, 1000.0, 700.0},
        {"scale not rounded", false, 1.5, {1000, 1001}, {}, 1000.0 / 1.5, 1001.0 / 1.5},
        {"maximised keeps the size", true, 1.0, {3000, 2000}, {}, 1200.0, 900.0},
        {"scale unreadable counts as 1", false, 2.0, {1300, 800}, {"scale_factor"}, 1300.0, 800.0},
        {"maximised unreadable counts as false", true, 1.0, {1300, 800}, {"is_maximized"}, 1300.0, 800.0},
        {"size unreadable", false, 1.0, {1300, 800}, {"inner_size"}, 1200.0, 900.0},
        {"minimised reports nothing", false, 1.0, {0, 0}, {}, 1200.0, 900.0},
        {"zero width", false, 1.0, {0, 700}, {}, 1200.0, 900.0},
        {"zero scale", false, 0.0, {1300, 800}, {}, 1200.0, 900.0},
        {"negative scale", false, -1.0, {1300, 800}, {}, 1200.0, 900.0},
        {"scale not a number", false, nan, {1300, 800}, {}, 1200.0, 900.0},
        {"infinite scale", false, inf, {1300, 800}, {}, 1200.0, 900.0},
        {"subnormal scale", false, tiny, {1300, 800}, {}, 1200.0, 900.0},
    };
    for (const CloseCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case restarts from the same window settings, since the previous close stored its
        // own.
        edit([](shell::Settings& s) { s.window = {1200.0, 900.0, false, 1.25}; });
        ASSERT_TRUE(open_platform_path(app, "/agenda/").ok());
        std::filesystem::remove(settings_file());
        main()->maximized = c.maximized;
        main()->scale = c.scale;
        main()->size = c.size;
        main()->failing = c.failing;
        local->scripts.clear();
        local->visible = false;

        // The window is gone afterwards, so the next case opens a new main.
        EXPECT_TRUE(app.close("main"));  // never prevented
        EXPECT_FALSE(main());

        // An unreadable maximised state counts as not maximised.
        const bool maximized = c.maximized && !c.failing.count("is_maximized");
        auto file = written();
        ASSERT_TRUE(file);
        EXPECT_EQ(file->window.maximized, maximized);
        EXPECT_EQ(file->window.width, c.width);
        EXPECT_EQ(file->window.height, c.height);
        // Zoom is not read from the window; it keeps the settings' value.
        EXPECT_EQ(file->window.zoom, 1.25);
        EXPECT_EQ(live().window, file->window);
        EXPECT_TRUE(local->visible);
        // Closing main shows the local window and refreshes it; it does not ask for the server
        // form.
        EXPECT_EQ(local->scripts, std::vector<std::string>{REFRESH});
    }
}

// With a poisoned lock the close stores nothing, but the local window is still shown and
// refreshed.
TEST_F(PlatformWindowsTest, ClosingMainWithPoisonedSettingsStoresNothingButShowsTheLocalWindow) {
    open_main();
    main()->size = {1000, 700};
    state->live_settings.poison();
    local->visible = false;
    EXPECT_TRUE(app.close("main"));
    EXPECT_FALSE(written());
    EXPECT_TRUE(local->visible);
    EXPECT_EQ(local->scripts, std::vector<std::string>{REFRESH});
}

TEST_F(PlatformWindowsTest, ClosingMainWhenTheSaveFailsKeepsTheStateInMemoryAndShowsTheLocalWindow) {
    open_main();
    main()->size = {1000, 700};
    main()->maximized = false;
    break_config_dir();
    local->visible = false;
    EXPECT_TRUE(app.close("main"));
    // The new size stays in the live settings although the file could not be written.
    EXPECT_EQ(live().window, (shell::WindowState{1000.0, 700.0, false, 1.25}));
    EXPECT_TRUE(local->visible);
    EXPECT_EQ(local->scripts, std::vector<std::string>{REFRESH});
}

// Closing removes main, so the next opening is a creation again: the pair is added and the local
// window is hidden.
TEST_F(PlatformWindowsTest, ReopeningAfterCloseCreatesMainWithThePairAgain) {
    open_main();
    ASSERT_TRUE(app.close("main"));
    ASSERT_TRUE(open_platform_path(app, "/agenda/notes/").ok());
    EXPECT_EQ(main()->window_spec.url, "https://agenda.example/agenda/notes/?vorn_app=agenda");
    EXPECT_FALSE(local->visible);
}

// Popups.

TEST_F(PlatformWindowsTest, PopupsAreNumberedInOrderAndNumbersAreNeverReused) {
    // Popups are labelled popup-N from a counter that only grows. Closing popup-1 does not free
    // its number, and the failed popup-4 still uses up its number.
    const core::Origin origin = core::Url::parse(AGENDA_SERVER)->origin();
    const core::Url page = *core::Url::parse("https://agenda.example/agenda/notes/7?x=1#y");
    shell::open_popup_window(app, page, origin);
    shell::open_popup_window(app, page, origin);
    ASSERT_TRUE(app.close("popup-1"));
    shell::open_popup_window(app, page, origin);
    app.failing_creations.insert("popup-4");
    shell::open_popup_window(app, page, origin);
    shell::open_popup_window(app, page, origin);
    EXPECT_EQ(app.created, (std::vector<std::string>{"settings", "popup-1", "popup-2", "popup-3", "popup-5"}));

    auto popup = app.fake("popup-5");
    // The popup keeps the whole address, query and fragment included, with no pair. It is fixed at
    // 1200×800 with a 640×480 minimum, is not maximised, takes its zoom from the settings, has no
    // close handler and causes no save.
    EXPECT_EQ(popup->window_spec.url, "https://agenda.example/agenda/notes/7?x=1#y");
    EXPECT_EQ(popup->window_spec.title, "VORN Agenda");
    EXPECT_EQ(popup->window_spec.width, 1200.0);
    EXPECT_EQ(popup->window_spec.height, 800.0);
    EXPECT_EQ(popup->window_spec.min_width, 640.0);
    EXPECT_EQ(popup->window_spec.min_height, 480.0);
    EXPECT_FALSE(popup->window_spec.maximized);
    EXPECT_EQ(popup->zoom, 1.25);
    EXPECT_EQ(popup->window_spec.init_scripts, std::vector<std::string>{shell::page_additions_script()});
    EXPECT_FALSE(popup->close_handler);
    EXPECT_FALSE(written());
}

TEST_F(PlatformWindowsTest, PopupTakesItsOpenerServerOriginAndDefaultZoomWhenPoisoned) {
    // With a poisoned lock the popup takes the default zoom, 1.0.
    state->live_settings.poison();
    const core::Origin origin = core::Url::parse(OTHER_SERVER)->origin();
    shell::open_popup_window(app, *core::Url::parse("https://other.example:8443/agenda/"), origin);
    auto popup = app.fake("popup-1");
    ASSERT_TRUE(popup);
    EXPECT_EQ(popup->zoom, 1.0);
    // Its hooks hold the opener's server, not the active one.
    popup->user.actions = 1;
    // The hooks use the origin passed to open_popup_window: other.example:8443 is the popup's
    // server, and agenda.example, though active, counts as outside.
    EXPECT_TRUE(popup->navigation_allowed("https://other.example:8443/cloud/"));
    EXPECT_FALSE(popup->navigation_allowed("https://agenda.example/cloud/"));
    EXPECT_EQ(app.opened_with_system, std::vector<std::string>{"https://agenda.example/cloud/"});
}

TEST_F(PlatformWindowsTest, PlatformPagesOpenPopupsThroughTheirNewWindowHook) {
    open_main();
    // Requests pass through main's hook like handle_new_window, and popups appear only when the
    // tasks run: these two give popup-1 and popup-2.
    main()->new_window_requested("https://agenda.example/agenda/audiences/");
    main()->new_window_requested("https://agenda.example/cloud/x");
    app.run_tasks();
    ASSERT_TRUE(app.fake("popup-2"));
    // A popup's own requests open further popups on the same server.
    app.fake("popup-2")->new_window_requested("https://agenda.example/v/1");
    app.run_tasks();
    ASSERT_TRUE(app.fake("popup-3"));
    EXPECT_EQ(app.fake("popup-3")->window_spec.url, "https://agenda.example/v/1");
    EXPECT_TRUE(app.opened_with_system.empty());
}

// build_platform_window returns the spec without creating a window; its hooks can be called
// directly on the created fake.
TEST_F(PlatformWindowsTest, BuiltWindowsCarryTheFourPageHooks) {
    fw::WindowSpec window_spec = shell::build_platform_window(app, "popup-9", *core::Url::parse("https://agenda.example/v/"),
                                                       core::Url::parse(AGENDA_SERVER)->origin());
    EXPECT_EQ(window_spec.label, "popup-9");
    EXPECT_EQ(window_spec.url, "https://agenda.example/v/");
    EXPECT_TRUE(window_spec.hooks.navigation);
    EXPECT_TRUE(window_spec.hooks.new_window);
    ASSERT_TRUE(window_spec.hooks.download_started);
    ASSERT_TRUE(window_spec.hooks.download_finished);
    ASSERT_TRUE(window_spec.hooks.title_changed);

    auto created = app.create_window(window_spec);
    ASSERT_TRUE(created.ok());
    std::shared_ptr<FakeWindow> popup = app.fake("popup-9");
    window_spec.hooks.title_changed(*popup, "(2) Notes");
    // The page title gets " — VORN Agenda" appended.
    EXPECT_EQ(popup->title, "(2) Notes \u2014 VORN Agenda");
    fw::DownloadStart download{"https://agenda.example/media/a.pdf", scratch / "a.pdf"};
    window_spec.hooks.download_started(*popup, download);
    window_spec.hooks.download_finished(*popup, fw::DownloadEnd{download.url, download.destination, true});
    // Each download hook runs one script in the window; the finished one, with success true,
    // announces the file name.
    EXPECT_EQ(popup->scripts.size(), 2u);
    EXPECT_NE(popup->scripts.back().find("VORNAlerts.success(\"« a.pdf » est enregistré dans Téléchargements.\")"),
              std::string::npos);
}

TEST(PageAdditionsTest, DescriptionObjectThenTheToolbarFileByteForByte) {
    // The toolbar file is read from the source tree, relative to the test data directory.
    auto toolbar = read_bytes(std::filesystem::path(VORN_TEST_DATA_DIR) / ".." / ".." / "src" / "platform-toolbar.js");
    ASSERT_TRUE(toolbar);
    ASSERT_FALSE(toolbar->empty());
    // The script is the frozen description object on one line, then the toolbar file byte for
    // byte.
    EXPECT_EQ(shell::page_additions_script(),
              "window.VORNDesktopShell=Object.freeze({version:\"1.0.0\",os:\"windows\","
              "settingsRoute:\"/__vorn_desktop_server_settings__\"});\n" +
                  *toolbar);
}

// The way back to the local window.

TEST_F(PlatformWindowsTest, ShowSettingsWindowCallsThePageFunctionOfItsFlag) {
    for (bool show_form : {false, true}) {
        local->scripts.clear();
        local->operations.clear();
        local->visible = false;
        // The local window is unminimized, shown and focused, then evaluates the script chosen by
        // the flag.
        shell::show_settings_window(app, show_form);
        EXPECT_EQ(local->operations, (std::vector<std::string>{"unminimize", "show", "set_focus", "eval"}));
        EXPECT_EQ(local->scripts, std::vector<std::string>{show_form ? SHOW_FORM : REFRESH});
    }
}

TEST_F(PlatformWindowsTest, ShowSettingsWindowGoesOnPastFailures) {
    // Failures of the first three steps do not stop the script from running.
    local->failing = {"unminimize", "show", "set_focus"};
    shell::show_settings_window(app, false);
    EXPECT_EQ(local->scripts, std::vector<std::string>{REFRESH});
    app.open.erase("settings");
    shell::show_settings_window(app, true);  // no window: nothing happens
}

}  // namespace
}  // namespace vorn::test
