// Navigation rules of platform windows, their new-window requests and the
// system opener.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform_fixture.h"
#include "shell/navigation.h"

namespace vorn::test {
namespace {

using shell::handle_new_window;
using shell::handle_platform_navigation;
using shell::is_app_path;
using shell::open_external;

// Parses a test address. Text that does not parse fails the current test with the text in the
// message and yields a default Url, so the test reports the case and goes on.
core::Url url(std::string_view text) {
    auto parsed = core::Url::parse(text);
    EXPECT_TRUE(parsed.has_value()) << text;
    return parsed.value_or(core::Url{});
}

// The origin the windows under test belong to: https, host agenda.example and the default port,
// taken from the fixture's active server address.
core::Origin server_origin() { return url(AGENDA_SERVER).origin(); }

TEST(AppPathTest, PrefixesAreExactAndCaseSensitive) {
    struct Case {
        const char* path;
        bool app;
    };
    // Prefixes match only with their trailing slash and in this case: "/agenda" and "/v" are
    // refused while "/agenda/" and "/v/a/b/c" pass. "/collaboration/" and "/invitation/" alone are
    // refused while deeper paths under them pass. An empty path, a doubled leading slash and the
    // settings route are not app paths.
    const Case cases[] = {
        {"/", true},
        {"/agenda/", true},
        {"/agenda/notes/12", true},
        {"/bureau/app/", true},
        {"/cloud/", true},
        {"/collaboration/cloud/x", true},
        {"/partage/cloud/", true},
        {"/prompt/", true},
        {"/sceaux/", true},
        {"/v/", true},
        {"/v/a/b/c", true},
        {"/login/", true},
        {"/logout/", true},
        {"/session-locked/", true},
        {"/invitation/accept/abc", true},
        {"/inscription/", true},
        {"/static/app.css", true},
        {"/media/photo.png", true},
        {"/agenda", false},
        {"/Agenda/", false},
        {"/videos/", false},
        {"/v", false},
        {"/collaboration/", false},
        {"/invitation/", false},
        {"", false},
        {"//agenda/", false},
        {"/__vorn_desktop_server_settings__", false},
    };
    for (const Case& c : cases) EXPECT_EQ(is_app_path(c.path), c.app) << c.path;
}

// Each test gets a fresh fixture: a fake app whose active server is agenda.example, and the local
// window "settings" held in local.
class NavigationTest : public PlatformFixture {};

TEST_F(NavigationTest, DecidesWhatLoadsWhatLeavesAndWhatIsRefused) {
    struct Case {
        const char* address;
        bool allowed;
        std::vector<std::string> opened;  // addresses handed to the system opener
        // Counts openings of the system microphone settings. Among the addresses below, only the
        // exact ms-settings:privacy-microphone address gives one.
        int microphone = 0;
        std::size_t installs = 0;  // installation tasks started
    };
    // Only app paths on the server's origin and bare about:blank load in place. Upper-case host
    // letters and an explicit :443 do not change the origin. Every other address is refused. It is
    // handed to the system opener only when it is http(s), mailto or tel. The exact install route
    // on the server queues one installation task instead, while the same route with a trailing
    // slash is handed over like an ordinary page.
    const Case cases[] = {
        // App paths on the window's server load in place.
        {"https://agenda.example/", true, {}},
        {"https://agenda.example/agenda/?vorn_app=agenda", true, {}},
        {"https://agenda.example:443/v/deep/page", true, {}},
        {"https://AGENDA.example/agenda/#top", true, {}},
        // Other pages of the server leave the program.
        {"https://agenda.example/agenda", false, {"https://agenda.example/agenda"}},
        {"https://agenda.example/Agenda/", false, {"https://agenda.example/Agenda/"}},
        {"https://agenda.example/videos/", false, {"https://agenda.example/videos/"}},
        {"https://agenda.example/__vorn_desktop_server_settings__/", false,
         {"https://agenda.example/__vorn_desktop_server_settings__/"}},
        // Same host, another port or scheme: another origin.
        {"https://agenda.example:8443/agenda/", false, {"https://agenda.example:8443/agenda/"}},
        {"http://agenda.example/agenda/", false, {"http://agenda.example/agenda/"}},
        {"https://else.example/agenda/", false, {"https://else.example/agenda/"}},
        // Reserved routes on another origin are ordinary addresses.
        {"https://else.example/__vorn_desktop_server_settings__", false,
         {"https://else.example/__vorn_desktop_server_settings__"}},
        {"https://else.example/__vorn_update__/install", false, {"https://else.example/__vorn_update__/install"}},
        // The installation route on the server starts the installation and
        // is refused (it opens nothing).
        {"https://agenda.example/__vorn_update__/install", false, {}, 0, 1},
        {"https://agenda.example/__vorn_update__/install?x=1#y", false, {}, 0, 1},
        {"https://agenda.example/__vorn_update__/install/", false, {"https://agenda.example/__vorn_update__/install/"}},
        {"about:blank", true, {}},
        {"about:blank#x", false, {}},
        {"about:srcdoc", false, {}},
        {"data:text/html,<p>x</p>", false, {}},
        {"mailto:someone@example.org", false, {"mailto:someone@example.org"}},
        {"tel:+33123456789", false, {"tel:+33123456789"}},
        {"ftp://files.example/a", false, {}},
        {"file:///etc/passwd", false, {}},
        {"blob:https://agenda.example/0b6e", false, {}},
        {"javascript:alert(1)", false, {}},
        {"ms-settings:privacy-microphone", false, {}, 1},
        {"ms-settings:privacy-webcam", false, {}},
        {"x-apple.systempreferences:com.apple.preference.security?Privacy_Microphone", false, {}},
    };
    for (const Case& c : cases) {
        // The fixture's app outlives the loop, so its recorders are reset for each case; tasks are
        // cleared at the end of each iteration instead.
        app.opened_with_system.clear();
        app.microphone_settings_opened = 0;
        // A user's action before each navigation; only a hand-over uses it.
        FakeUser user{1};
        EXPECT_EQ(handle_platform_navigation(app, server_origin(), url(c.address), user.once()), c.allowed) << c.address;
        const bool handed_over = !c.opened.empty() || c.microphone != 0;
        EXPECT_EQ(user.actions, handed_over ? 0 : 1) << c.address;
        EXPECT_EQ(app.opened_with_system, c.opened) << c.address;
        EXPECT_EQ(app.microphone_settings_opened, c.microphone) << c.address;
        // No navigation here runs a script in the local window; only the settings route does that.
        EXPECT_TRUE(local->scripts.empty()) << c.address;
        // The install route queues its task rather than running it, so the queue is counted and
        // then emptied for the next case.
        EXPECT_EQ(app.tasks.size(), c.installs) << c.address;
        app.tasks.clear();
    }
}

// The settings route is refused as a navigation of the page. Instead it unminimizes, shows and
// focuses the local window and asks its page for the server form. The query and fragment make no
// difference.
TEST_F(NavigationTest, SettingsRouteBringsTheLocalWindowWithTheServerForm) {
    for (const char* address : {"https://agenda.example/__vorn_desktop_server_settings__",
                                "https://agenda.example/__vorn_desktop_server_settings__?from=menu#x"}) {
        local->scripts.clear();
        local->visible = false;
        local->minimized = true;
        FakeUser user{1};
        EXPECT_FALSE(handle_platform_navigation(app, server_origin(), url(address), user.once())) << address;
        // Bringing the local window forward counts as a hand-over, so it spends the user's action
        // just as opening an outside address does.
        EXPECT_EQ(user.actions, 0);
        EXPECT_TRUE(local->visible);
        EXPECT_FALSE(local->minimized);
        EXPECT_TRUE(local->focused);
        // The script first checks that the function exists, so a local page without
        // showServerSettings simply ignores the call.
        EXPECT_EQ(local->scripts, std::vector<std::string>{"window.showServerSettings&&window.showServerSettings()"});
        EXPECT_TRUE(app.opened_with_system.empty());
    }
}

TEST_F(NavigationTest, SettingsRouteWithoutLocalWindowIsStillRefused) {
    // With the local window closed the route has nothing to raise. It is still refused and does
    // not fall back to the system opener.
    app.open.erase("settings");
    FakeUser user{1};
    EXPECT_FALSE(handle_platform_navigation(app, server_origin(),
                                            url("https://agenda.example/__vorn_desktop_server_settings__"), user.once()));
    EXPECT_TRUE(app.opened_with_system.empty());
}

// A page's script that navigates on its own, or again and again, hands over
// once per action of its user, and never without one.
TEST_F(NavigationTest, HandOversAtMostOncePerUserAction) {
    struct Case {
        const char* address;
        int actions;                      // the user's actions before the navigations
        std::vector<std::string> opened;  // after 40 navigations to the address
        int raised = 0;                   // times the local window was brought forward
    };
    // With N actions and 40 navigations to one address, N hand-overs happen and the other 40 - N
    // calls are counted as dropped. A page of the server that is not an app path ("/aide/") is
    // handed over like a foreign one.
    const Case cases[] = {
        {"https://phish.example/login", 0, {}},
        {"https://phish.example/login", 1, {"https://phish.example/login"}},
        {"mailto:a@example.org", 0, {}},
        {"mailto:a@example.org", 2, {"mailto:a@example.org", "mailto:a@example.org"}},
        {"tel:+33123456789", 1, {"tel:+33123456789"}},
        {"https://agenda.example/aide/", 1, {"https://agenda.example/aide/"}},
        {"https://agenda.example/__vorn_desktop_server_settings__", 0, {}},
        {"https://agenda.example/__vorn_desktop_server_settings__", 1, {}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        app.opened_with_system.clear();
        local->operations.clear();
        FakeUser user{c.actions};
        for (int i = 0; i < 40; ++i) {
            // Every call returns false, whether it handed over or was dropped, so the page never
            // loads the address in place.
            EXPECT_FALSE(handle_platform_navigation(app, server_origin(), url(c.address), user.once()));
        }
        EXPECT_EQ(app.opened_with_system, c.opened);
        // Raising the local window shows up as set_focus operations. The settings route with one
        // action raises it once; with none, not at all.
        EXPECT_EQ(std::count(local->operations.begin(), local->operations.end(), "set_focus"), c.raised);
        EXPECT_EQ(user.dropped, 40 - c.actions);
    }
}

// Addresses that open nothing, and pages that load in place, leave the
// user's action to a later hand-over.
TEST_F(NavigationTest, OnlyAHandOverUsesTheUserAction) {
    // One action shared by six navigations: each of them either opens nothing or loads in place,
    // so none should spend it.
    FakeUser user{1};
    for (const char* address : {"ftp://files.example/a", "data:,x", "about:blank", "https://agenda.example/agenda/",
                                "ms-settings:privacy-webcam", "https://agenda.example/__vorn_update__/install"}) {
        (void)handle_platform_navigation(app, server_origin(), url(address), user.once());
    }
    // The action is still unused, and no call was counted as dropped, because calls that need no
    // action never ask for one.
    EXPECT_EQ(user.actions, 1);
    EXPECT_EQ(user.dropped, 0);
    EXPECT_TRUE(app.opened_with_system.empty());
    // The kept action is spent here, which proves the earlier calls left it alone.
    EXPECT_FALSE(handle_platform_navigation(app, server_origin(), url("mailto:a@example.org"), user.once()));
    EXPECT_EQ(app.opened_with_system, std::vector<std::string>{"mailto:a@example.org"});
}

TEST_F(NavigationTest, NewWindowOpensAPopupOnlyForAnAppPageOfTheServer) {
    struct Case {
        const char* address;
        bool popup;
        std::vector<std::string> opened;
    };
    const Case cases[] = {
        {"https://agenda.example/agenda/notes/3", true, {}},
        {"https://agenda.example/", true, {}},
        {"https://agenda.example/__vorn_desktop_server_settings__", false,
         {"https://agenda.example/__vorn_desktop_server_settings__"}},
        {"https://agenda.example/__vorn_update__/install", false, {"https://agenda.example/__vorn_update__/install"}},
        {"https://agenda.example/aide/", false, {"https://agenda.example/aide/"}},
        {"https://else.example/agenda/", false, {"https://else.example/agenda/"}},
        {"mailto:a@example.org", false, {"mailto:a@example.org"}},
        {"about:blank", false, {}},
        {"data:text/plain,x", false, {}},
    };
    // handle_new_window returns nothing. It queues a popup task only for an app path on the
    // server's origin, hands other http(s) and mailto addresses to the opener, and ignores
    // about:blank and data:. The settings and install routes are not app paths, so a new window on
    // them is handed over as ordinary pages.
    for (const Case& c : cases) {
        app.opened_with_system.clear();
        const std::size_t windows_before = app.created.size();
        FakeUser user{1};
        handle_new_window(app, server_origin(), url(c.address), user.once());
        EXPECT_EQ(app.opened_with_system, c.opened) << c.address;
        // Only a hand-over uses the action: a popup is the engine's to allow.
        EXPECT_EQ(user.actions, c.opened.empty() ? 1 : 0) << c.address;
        // The popup is created by a task, not by the hook itself.
        EXPECT_EQ(app.created.size(), windows_before) << c.address;
        // One queued task per popup; running the tasks then creates exactly that window and
        // nothing more.
        EXPECT_EQ(app.tasks.size(), c.popup ? 1u : 0u) << c.address;
        app.run_tasks();
        ASSERT_EQ(app.created.size(), windows_before + (c.popup ? 1 : 0)) << c.address;
        if (c.popup) {
            // The popup's address is the normalised href of the requested address.
            EXPECT_EQ(app.fake(app.created.back())->window_spec.url, url(c.address).href());
        }
    }
}

// Every path that hands over shares the window's one count: navigations to
// outside addresses, the settings route and requests for a new window on an
// outside address; one action, one hand-over, whatever mix the page uses.
TEST_F(NavigationTest, EveryPathSharesOneHandOverPerUserAction) {
    // Requests alternate between the two entry points while one FakeUser is shared, so both draw
    // on the same actions.
    enum class Path { Navigation, NewWindow };
    struct Request {
        Path path;
        const char* address;
    };
    struct Case {
        const char* what;
        int actions;
        std::vector<Request> requests;
        std::size_t opened;  // addresses handed to the system opener
        int raised;          // times the local window was brought forward
    };
    // The settings route on the active server; AGENDA_SERVER already ends in a slash.
    const std::string settings = std::string(AGENDA_SERVER) + "__vorn_desktop_server_settings__";
    // Order decides who gets the only action. The settings route first raises the local window and
    // leaves the new window unopened (0 opened, 1 raised), and the reverse order gives 1 and 0.
    // With two actions and three requests, the first two hand over and the settings route finds
    // none left.
    const Case cases[] = {
        {"a new window outside, then mailto:", 1,
         {{Path::NewWindow, "https://elsewhere.example/a"}, {Path::Navigation, "mailto:a@example.org"}}, 1, 0},
        {"mailto:, then a new window outside", 1,
         {{Path::Navigation, "mailto:a@example.org"}, {Path::NewWindow, "https://elsewhere.example/a"}}, 1, 0},
        {"a new window outside, then the settings route", 1,
         {{Path::NewWindow, "https://elsewhere.example/a"}, {Path::Navigation, settings.c_str()}}, 1, 0},
        {"the settings route, then a new window outside", 1,
         {{Path::Navigation, settings.c_str()}, {Path::NewWindow, "https://elsewhere.example/a"}}, 0, 1},
        {"new windows outside, again and again", 1,
         {{Path::NewWindow, "https://elsewhere.example/a"}, {Path::NewWindow, "https://elsewhere.example/b"},
          {Path::NewWindow, "tel:+33123456789"}},
         1, 0},
        {"new windows outside without an action", 0,
         {{Path::NewWindow, "https://elsewhere.example/a"}, {Path::NewWindow, "mailto:a@example.org"}}, 0, 0},
        {"two actions, two paths", 2,
         {{Path::NewWindow, "https://elsewhere.example/a"}, {Path::Navigation, "mailto:a@example.org"},
          {Path::Navigation, settings.c_str()}},
         2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        app.opened_with_system.clear();
        local->operations.clear();
        FakeUser user{c.actions};
        for (const Request& request : c.requests) {
            if (request.path == Path::NewWindow) {
                handle_new_window(app, server_origin(), url(request.address), user.once());
            } else {
                EXPECT_FALSE(handle_platform_navigation(app, server_origin(), url(request.address), user.once()));
            }
        }
        EXPECT_EQ(app.opened_with_system.size(), c.opened);
        EXPECT_EQ(std::count(local->operations.begin(), local->operations.end(), "set_focus"), c.raised);
        // No popup is queued, since every new-window address here is outside the server or not a
        // page.
        EXPECT_TRUE(app.tasks.empty());
    }
}

// open_external is called directly, with no user action. It opens http(s), mailto and tel as the
// parsed Url's href: a space becomes %20, the scheme and host are lower-cased, and an empty path
// becomes "/". It opens the microphone settings only for the exact address, without a query. Other
// schemes, including vorn and vorn-agenda, open nothing.
TEST_F(NavigationTest, OpenerTakesOnlyItsSchemesAndTheMicrophoneAddress) {
    struct Case {
        const char* address;
        std::vector<std::string> opened;
        int microphone = 0;
    };
    const Case cases[] = {
        {"https://example.org/a b?q=1#f", {"https://example.org/a%20b?q=1#f"}},
        {"HTTP://Example.org", {"http://example.org/"}},
        {"mailto:a@example.org?subject=Bonjour", {"mailto:a@example.org?subject=Bonjour"}},
        {"tel:+33 1 23", {"tel:+33 1 23"}},
        {"ms-settings:privacy-microphone", {}, 1},
        {"ms-settings:privacy-microphone?x", {}},
        {"ms-settings:privacy-webcam", {}},
        {"x-apple.systempreferences:com.apple.preference.security?Privacy_Microphone", {}},
        {"ftp://example.org/", {}},
        {"file:///tmp/x", {}},
        {"javascript:void(0)", {}},
        {"data:,x", {}},
        {"vorn://localhost/index.html", {}},
        {"vorn-agenda://open?path=/agenda/", {}},
        {"about:blank", {}},
    };
    for (const Case& c : cases) {
        app.opened_with_system.clear();
        app.microphone_settings_opened = 0;
        open_external(app, url(c.address));
        EXPECT_EQ(app.opened_with_system, c.opened) << c.address;
        EXPECT_EQ(app.microphone_settings_opened, c.microphone) << c.address;
    }
}

}  // namespace
}  // namespace vorn::test
