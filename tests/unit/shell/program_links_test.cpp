// Links of the program's scheme: which page a link names, and how links from
// a second launch and from the link facility open it.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform_fixture.h"
#include "shell/platform_windows.h"
#include "shell/program_links.h"

namespace vorn::test {
namespace {

const std::string REFRESH = "window.refreshDesktopState&&window.refreshDesktopState()";

TEST(DeepLinkPathTest, TheFirstPathValueWhenItNamesAnAppPage) {
    struct Case {
        const char* name;
        const char* link;
        std::optional<std::string> path;
    };
    const Case cases[] = {
        {"encoded slashes", "vorn-agenda://open?path=%2Fcloud%2F", "/cloud/"},
        {"plain slashes", "vorn-agenda://open?path=/agenda/notes/", "/agenda/notes/"},
        {"plus reads as a space", "vorn-agenda://open?path=/agenda/a+b/", "/agenda/a b/"},
        {"query and fragment kept", "vorn-agenda://open?path=%2Fagenda%2Fnotes%2F%3Fid%3D3%23haut",
         "/agenda/notes/?id=3#haut"},
        {"fragment before a query", "vorn-agenda://open?path=%2Fcloud%2F%23a%3Fb", "/cloud/#a?b"},
        {"scheme in capitals is lowered by the parser", "VORN-AGENDA://open?path=/agenda/", "/agenda/"},
        {"user, port and own path ignored", "vorn-agenda://moi@open:99/ailleurs?path=/v/1", "/v/1"},
        {"the link's own fragment is not read", "vorn-agenda://open?path=/agenda/#x", "/agenda/"},
        {"encoded key name", "vorn-agenda://open?pa%74h=/cloud/", "/cloud/"},
        {"first of two path pairs", "vorn-agenda://open?path=/agenda/&path=/admin/", "/agenda/"},
        {"other pairs before it", "vorn-agenda://open?x=1&&path=/cloud/", "/cloud/"},
        {"a dot segment that stays on an app path", "vorn-agenda://open?path=/agenda/./notes/", "/agenda/./notes/"},
        {"invalid UTF-8 reads as U+FFFD", "vorn-agenda://open?path=/agenda/%FF", "/agenda/\uFFFD"},

        {"first of two path pairs fails", "vorn-agenda://open?path=/admin/&path=/agenda/", std::nullopt},
        {"bare slash", "vorn-agenda://open?path=/", std::nullopt},
        {"bare slash before a query", "vorn-agenda://open?path=%2F%3Fx%3D1", std::nullopt},
        {"bare slash before a fragment", "vorn-agenda://open?path=%2F%23x", std::nullopt},
        {"double slash", "vorn-agenda://open?path=//agenda/", std::nullopt},
        {"encoded double slash", "vorn-agenda://open?path=%2F%2Fevil.example%2Fagenda%2F", std::nullopt},
        {"no leading slash", "vorn-agenda://open?path=agenda/", std::nullopt},
        {"backslash", "vorn-agenda://open?path=/agenda/%5Cx", std::nullopt},
        {"encoded backslash after the slash", "vorn-agenda://open?path=%2F%5Cevil.example%2F", std::nullopt},
        {"line feed", "vorn-agenda://open?path=/agenda/%0Anotes/", std::nullopt},
        {"NUL", "vorn-agenda://open?path=/agenda/%00", std::nullopt},
        {"DEL", "vorn-agenda://open?path=/agenda/%7F", std::nullopt},
        {"C1 control", "vorn-agenda://open?path=/agenda/%C2%85", std::nullopt},
        {"outside the app paths", "vorn-agenda://open?path=/admin/", std::nullopt},
        {"app prefix without its slash", "vorn-agenda://open?path=/agenda", std::nullopt},
        {"app prefix in another case", "vorn-agenda://open?path=/Agenda/", std::nullopt},
        {"dot segments leaving the app paths", "vorn-agenda://open?path=%2Fagenda%2F..%2Fadmin%2F", std::nullopt},
        {"encoded dot segments leaving the app paths", "vorn-agenda://open?path=/agenda/%252e%252e/admin/",
         std::nullopt},
        {"dot segments up to the bare slash", "vorn-agenda://open?path=/agenda/..", std::nullopt},
        {"empty value", "vorn-agenda://open?path=", std::nullopt},
        {"key without a value", "vorn-agenda://open?path", std::nullopt},
        {"no path key", "vorn-agenda://open?page=/agenda/", std::nullopt},
        {"key in another case", "vorn-agenda://open?PATH=/agenda/", std::nullopt},
        {"no query", "vorn-agenda://open", std::nullopt},
        {"host in capitals", "vorn-agenda://OPEN?path=/agenda/", std::nullopt},
        {"another host", "vorn-agenda://ouvrir?path=/agenda/", std::nullopt},
        {"no host", "vorn-agenda:open?path=/agenda/", std::nullopt},
        {"another scheme", "https://open/?path=/agenda/", std::nullopt},
        {"does not parse", "vorn-agenda://open:99999?path=/agenda/", std::nullopt},
        {"empty link", "", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(shell::deep_link_path(c.link), c.path) << c.link;
    }
}

class ProgramLinksTest : public PlatformFixture {
protected:
    std::shared_ptr<FakeWindow> main() { return app.fake("main"); }
    std::string main_href() { return main() && main()->url ? main()->url->href() : std::string(); }
    // Opens "main" and forgets what the local window saw until then.
    void open_main(const char* path = "/agenda/") {
        ASSERT_TRUE(shell::open_platform_path(app, path).ok());
        local->scripts.clear();
        local->operations.clear();
        main()->operations.clear();
    }
};

TEST_F(ProgramLinksTest, ALinkOpensItsPageInMain) {
    shell::open_link(app, "vorn-agenda://open?path=%2Fagenda%2Fnotes%2F");
    ASSERT_TRUE(main());
    EXPECT_EQ(main_href(), "https://agenda.example/agenda/notes/?vorn_app=agenda");
    EXPECT_TRUE(local->scripts.empty());
}

TEST_F(ProgramLinksTest, ALinkWithoutAPageBringsTheLocalWindowForward) {
    local->visible = false;
    shell::open_link(app, "vorn-agenda://open?path=%2Fadmin%2F");
    EXPECT_FALSE(main());
    EXPECT_TRUE(local->visible);
    EXPECT_EQ(local->scripts, std::vector<std::string>{REFRESH});
}

TEST_F(ProgramLinksTest, APageThatCannotOpenBringsTheLocalWindowForward) {
    open_main();
    edit([](shell::Settings& settings) { settings.active = OTHER_SERVER; });
    shell::open_link(app, "vorn-agenda://open?path=/cloud/");
    EXPECT_EQ(main_href(), "https://agenda.example/agenda/?vorn_app=agenda");
    EXPECT_EQ(local->scripts, std::vector<std::string>{REFRESH});
}

TEST_F(ProgramLinksTest, SecondLaunchWithoutLinksBringsMainForward) {
    open_main();
    main()->minimized = true;
    main()->visible = false;
    shell::handle_second_instance(app, {"/usr/bin/vorn-agenda", "--inconnu"}, "/tmp");
    EXPECT_EQ(main()->operations, (std::vector<std::string>{"unminimize", "show", "set_focus"}));
    EXPECT_FALSE(main()->minimized);
    EXPECT_TRUE(main()->visible);
    EXPECT_TRUE(local->scripts.empty());
}

TEST_F(ProgramLinksTest, SecondLaunchWithoutLinksOrMainShowsTheLocalWindow) {
    local->visible = false;
    shell::handle_second_instance(app, {"/usr/bin/vorn-agenda"}, "/tmp");
    EXPECT_TRUE(local->visible);
    EXPECT_EQ(local->scripts, std::vector<std::string>{REFRESH});
}

TEST_F(ProgramLinksTest, SecondLaunchBringingMainForwardDropsItsFailures) {
    open_main();
    main()->failing = {"unminimize", "show"};
    shell::handle_second_instance(app, {"/usr/bin/vorn-agenda"}, "/tmp");
    EXPECT_EQ(main()->operations, (std::vector<std::string>{"unminimize", "show", "set_focus"}));
    EXPECT_TRUE(local->scripts.empty());
}

TEST_F(ProgramLinksTest, SecondLaunchOpensEveryLinkInOrderTheLastWinning) {
    shell::handle_second_instance(app,
                                  {"/usr/bin/vorn-agenda", "vorn-agenda://open?path=%2Fcloud%2F", "--x",
                                   "vorn-agenda://open?path=%2Fagenda%2Fnotes%2F"},
                                  "/tmp");
    EXPECT_EQ(app.created, (std::vector<std::string>{"settings", "main"}));
    EXPECT_EQ(main_href(), "https://agenda.example/agenda/notes/");
}

TEST_F(ProgramLinksTest, SecondLaunchRecognisesLinksByTheirExactPrefix) {
    open_main();
    // The program's own path is never a link, and the filter is case-sensitive.
    shell::handle_second_instance(
        app, {"vorn-agenda://open?path=/cloud/", "VORN-AGENDA://open?path=/cloud/", "vorn-agenda:open?path=/cloud/"},
        "/tmp");
    EXPECT_EQ(main_href(), "https://agenda.example/agenda/?vorn_app=agenda");
    EXPECT_EQ(main()->operations, (std::vector<std::string>{"unminimize", "show", "set_focus"}));
}

TEST_F(ProgramLinksTest, SecondLaunchWithAnInvalidLinkShowsTheLocalWindow) {
    shell::handle_second_instance(app, {"/usr/bin/vorn-agenda", "vorn-agenda://open?path=//x/"}, "/tmp");
    EXPECT_FALSE(main());
    EXPECT_EQ(local->scripts, std::vector<std::string>{REFRESH});
}

TEST_F(ProgramLinksTest, NewLinkEventOpensEachAddressInOrder) {
    shell::handle_deep_link_event(app, R"(["vorn-agenda://open?path=%2Fcloud%2F","vorn-agenda://open?path=/v/2"])");
    EXPECT_EQ(main_href(), "https://agenda.example/v/2");
    EXPECT_TRUE(local->scripts.empty());
}

TEST_F(ProgramLinksTest, NewLinkEventWithAnAddressThatIsNoLinkShowsTheLocalWindow) {
    shell::handle_deep_link_event(app, R"(["https://agenda.example/agenda/"])");
    EXPECT_FALSE(main());
    EXPECT_EQ(local->scripts, std::vector<std::string>{REFRESH});
}

TEST_F(ProgramLinksTest, NewLinkEventThatIsNotAnArrayOfAddressesDoesNothing) {
    const char* payloads[] = {
        "",
        "vorn-agenda://open?path=/cloud/",
        R"("vorn-agenda://open?path=/cloud/")",
        R"({"links":["vorn-agenda://open?path=/cloud/"]})",
        R"(["vorn-agenda://open?path=/cloud/",3])",
        R"(["vorn-agenda://open?path=/cloud/","pas une adresse"])",
        R"(["vorn-agenda://open?path=/cloud/",null])",
        R"(["vorn-agenda://open?path=/cloud/")",
        "[]",
    };
    for (const char* payload : payloads) {
        SCOPED_TRACE(payload);
        shell::handle_deep_link_event(app, payload);
        EXPECT_FALSE(main());
        EXPECT_TRUE(local->scripts.empty());
        EXPECT_TRUE(local->operations.empty());
    }
}

}  // namespace
}  // namespace vorn::test
