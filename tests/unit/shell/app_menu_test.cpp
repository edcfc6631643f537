// The application menu: its model, what each item of the program's own does,
// and the zoom of the platform windows.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform_fixture.h"
#include "shell/app_menu.h"
#include "shell/page_alerts.h"
#include "shell/platform_windows.h"
#include "shell/zoom.h"

namespace vorn::test {
namespace {

using fw::MenuItem;
using fw::MenuRole;

// Both scripts guard the call with &&, so on a page that lacks the function nothing runs and no
// error is raised.
const std::string REFRESH = "window.refreshDesktopState&&window.refreshDesktopState()";
const std::string SHOW_FORM = "window.showServerSettings&&window.showServerSettings()";

// Covers every role the menu uses; "?" is returned for a value outside the listed ones.
std::string role_name(MenuRole role) {
    switch (role) {
        case MenuRole::About: return "About";
        case MenuRole::Hide: return "Hide";
        case MenuRole::HideOthers: return "HideOthers";
        case MenuRole::Quit: return "Quit";
        case MenuRole::Undo: return "Undo";
        case MenuRole::Redo: return "Redo";
        case MenuRole::Cut: return "Cut";
        case MenuRole::Copy: return "Copy";
        case MenuRole::Paste: return "Paste";
        case MenuRole::SelectAll: return "SelectAll";
        case MenuRole::ToggleFullScreen: return "ToggleFullScreen";
        case MenuRole::Minimize: return "Minimize";
        case MenuRole::Maximize: return "Maximize";
        case MenuRole::CloseWindow: return "CloseWindow";
    }
    return "?";
}

// One line per entry: "Submenu > id | label | accelerator", "Submenu > ---",
// "Submenu > [Role]".
std::vector<std::string> lines(const fw::Menu& menu) {
    // Every top-level entry must be a submenu. Only its direct children are listed, and a nested
    // submenu is shown by its label alone.
    std::vector<std::string> out;
    for (const MenuItem& submenu : menu.submenus) {
        EXPECT_EQ(submenu.kind, MenuItem::Kind::Submenu);
        for (const MenuItem& item : submenu.children) {
            std::string line = submenu.label + " > ";
            switch (item.kind) {
                case MenuItem::Kind::Action: line += item.id + " | " + item.label + " | " + item.accelerator; break;
                case MenuItem::Kind::Separator: line += "---"; break;
                case MenuItem::Kind::Predefined: line += "[" + role_name(item.role) + "]"; break;
                case MenuItem::Kind::Submenu: line += "submenu " + item.label; break;
            }
            out.push_back(line);
        }
    }
    return out;
}

TEST(AppMenuTest, SubmenusItemsAndAcceleratorsInOrder) {
    // A fresh FakeApp, with no settings changed.
    FakeApp app;
    core::Result<fw::Menu> menu = shell::build_app_menu(app);
    ASSERT_TRUE(menu.ok());
    // Order, labels and accelerators are pinned together. An item without an accelerator still
    // ends in "| ", and predefined items show only their role.
    const std::vector<std::string> expected = {
        "VORN Agenda > [About]",
        "VORN Agenda > update | Rechercher une mise à jour… | ",
        "VORN Agenda > ---",
        "VORN Agenda > server | Connexion serveur… | CmdOrCtrl+,",
        "VORN Agenda > ---",
        "VORN Agenda > [Hide]",
        "VORN Agenda > [HideOthers]",
        "VORN Agenda > ---",
        "VORN Agenda > [Quit]",
        "Édition > [Undo]",
        "Édition > [Redo]",
        "Édition > ---",
        "Édition > [Cut]",
        "Édition > [Copy]",
        "Édition > [Paste]",
        "Édition > [SelectAll]",
        "Agenda > page:home | Agenda | CmdOrCtrl+Shift+H",
        "Agenda > page:prepare | Préparer les audiences | CmdOrCtrl+Shift+A",
        "Agenda > page:receive | Mes audiences | CmdOrCtrl+Shift+M",
        "Agenda > page:notes | Notes | CmdOrCtrl+Shift+N",
        "Agenda > page:board | Tableau de bord | ",
        "Agenda > page:settings | Paramétrage des audiences | ",
        "Agenda > ---",
        "Agenda > full | Ouvrir la plateforme VORN complète | ",
        "Agenda > reload | Recharger la page | CmdOrCtrl+R",
        "Outils > page:office | Outils du bureau | ",
        "Outils > page:files | Mes fichiers (VORN Cloud) | ",
        "Affichage > zoom-in | Agrandir | CmdOrCtrl+=",
        "Affichage > zoom-out | Réduire | CmdOrCtrl+-",
        "Affichage > zoom-reset | Taille réelle | CmdOrCtrl+0",
        "Affichage > ---",
        "Affichage > [ToggleFullScreen]",
        "Fenêtre > [Minimize]",
        "Fenêtre > [Maximize]",
        "Fenêtre > ---",
        "Fenêtre > [CloseWindow]",
    };
    EXPECT_EQ(lines(*menu), expected);
    // Ready-made items carry nothing of the program's own.
    for (const MenuItem& submenu : menu->submenus) {
        for (const MenuItem& item : submenu.children) {
            if (item.kind != MenuItem::Kind::Action) {
                EXPECT_TRUE(item.id.empty() && item.label.empty());
            }
        }
    }
}

TEST(ZoomTest, TenthsRoundedHalfAwayFromZeroWithinBounds) {
    struct Case {
        double current;
        shell::ZoomMode mode;
        double change;
        double zoom;
    };
    // A step adds the change, rounds to tenths half away from zero and keeps the result within 0.5
    // to 2.0. So 1.25 + 0.1 = 1.35 gives 1.4, 1.96 + 0.1 = 2.06 rounds to 2.1 and is held at 2.0,
    // and 0.55 − 0.1 = 0.45 lands on 0.5. Reset gives 1.0 whatever the current value and the
    // change.
    const Case cases[] = {
        {1.0, shell::ZoomMode::Step, 0.1, 1.1},
        {1.0, shell::ZoomMode::Step, -0.1, 0.9},
        {1.15, shell::ZoomMode::Step, -0.1, 1.0},
        {1.05, shell::ZoomMode::Step, 0.1, 1.2},
        {1.25, shell::ZoomMode::Step, 0.1, 1.4},
        {1.9, shell::ZoomMode::Step, 0.1, 2.0},
        {2.0, shell::ZoomMode::Step, 0.1, 2.0},
        {1.96, shell::ZoomMode::Step, 0.1, 2.0},
        {0.5, shell::ZoomMode::Step, -0.1, 0.5},
        {0.55, shell::ZoomMode::Step, -0.1, 0.5},
        {0.6, shell::ZoomMode::Step, -0.1, 0.5},
        {1.7, shell::ZoomMode::Reset, 0.0, 1.0},
        {0.5, shell::ZoomMode::Reset, 0.0, 1.0},
    };
    for (const Case& c : cases) {
        // The trace shows the current zoom, the mode and the change of each case.
        SCOPED_TRACE(std::to_string(c.current) + (c.mode == shell::ZoomMode::Reset ? " reset" : " step ") +
                     std::to_string(c.change));
        EXPECT_DOUBLE_EQ(shell::next_zoom(c.current, c.mode, c.change), c.zoom);
    }
}

TEST(ZoomTest, MessageInWholePercent) {
    // The zoom is shown as a whole percentage: 1.1 as 110.
    EXPECT_EQ(shell::zoom_message(1.1), "Zoom : 110 %");
    EXPECT_EQ(shell::zoom_message(0.7), "Zoom : 70 %");
    EXPECT_EQ(shell::zoom_message(0.5), "Zoom : 50 %");
    EXPECT_EQ(shell::zoom_message(1.0), "Zoom : 100 %");
    EXPECT_EQ(shell::zoom_message(2.0), "Zoom : 200 %");
}

class MenuEventTest : public PlatformFixture {
protected:
    // The fake window labelled "main", empty when no such window exists.
    std::shared_ptr<FakeWindow> main() { return app.fake("main"); }
    // Empty when there is no main window or it has no URL yet.
    std::string main_href() { return main() && main()->url ? main()->url->href() : std::string(); }
    void open_main() {
        ASSERT_TRUE(shell::open_platform_path(app, "/agenda/").ok());
        // Removing the settings file and clearing both windows' scripts after the page opens
        // leaves the checks that follow with only what the menu event itself did.
        std::filesystem::remove(settings_file());
        main()->scripts.clear();
        local->scripts.clear();
    }
    std::shared_ptr<FakeWindow> popup(const std::string& label) {
        fw::WindowSpec window_spec;
        window_spec.label = label;
        window_spec.url = "https://agenda.example/v/1";
        // Created through the app like any other window; the zoom tests expect it to change with
        // the main window.
        EXPECT_TRUE(app.create_window(std::move(window_spec)).ok());
        return app.fake(label);
    }
    // Zoom changes are reported to the main window as an Info alert script.
    std::string zoom_alert(const char* message) { return shell::alert_script(shell::AlertKind::Info, message); }
};

TEST_F(MenuEventTest, PageItemsOpenTheirPage) {
    shell::handle_menu_event(app, "page:notes");
    EXPECT_EQ(main_href(), "https://agenda.example/agenda/notes/?vorn_app=agenda");
    shell::handle_menu_event(app, "page:files");
    EXPECT_EQ(main_href(), "https://agenda.example/cloud/");
    // Opening a page in main sends nothing to the local window.
    EXPECT_TRUE(local->scripts.empty());
}

TEST_F(MenuEventTest, APageThatCannotOpenBringsTheLocalWindowForward) {
    open_main();
    // The active server changes after main opened, so the home page cannot open. The local window
    // is shown and refreshed, and main keeps its address.
    edit([](shell::Settings& settings) { settings.active = OTHER_SERVER; });
    local->visible = false;
    shell::handle_menu_event(app, "page:home");
    EXPECT_TRUE(local->visible);
    EXPECT_EQ(local->scripts, std::vector<std::string>{REFRESH});
    EXPECT_EQ(main_href(), "https://agenda.example/agenda/?vorn_app=agenda");
}

TEST_F(MenuEventTest, IdsThatAreNotTheProgramsOwnDoNothing) {
    // Ids that differ from a known one by case, a trailing space or a missing part, or that are
    // not known at all. None matches, so the created list still holds only "settings", and no
    // script, system opening or settings write follows.
    for (const char* id : {"page:Home", "page:", "page:home ", "Page:home", "zoom", "update ", "", "about"}) {
        SCOPED_TRACE(id);
        shell::handle_menu_event(app, id);
    }
    EXPECT_EQ(app.created, std::vector<std::string>{"settings"});
    EXPECT_TRUE(local->scripts.empty());
    EXPECT_TRUE(app.opened_with_system.empty());
    EXPECT_FALSE(written());
}

TEST_F(MenuEventTest, UpdateStartsAManualCheckThatReportsItsOutcome) {
    // The check is queued rather than run: one task, and no script until run_tasks.
    shell::handle_menu_event(app, "update");
    EXPECT_EQ(app.created, std::vector<std::string>{"settings"});
    ASSERT_EQ(app.tasks.size(), 1u);
    app.run_tasks();
    // Without an update facility the manual check still answers, in a banner.
    ASSERT_EQ(local->scripts.size(), 1u);
    EXPECT_NE(local->scripts[0].find("vorn-update-banner"), std::string::npos);
}

TEST_F(MenuEventTest, FullOpensTheDashboardInTheSystemBrowser) {
    // With another server active, its dashboard opens in the system browser and the local window
    // gets nothing.
    edit([](shell::Settings& settings) { settings.active = OTHER_SERVER; });
    shell::handle_menu_event(app, "full");
    EXPECT_EQ(app.opened_with_system, std::vector<std::string>{"https://other.example:8443/dashboard/"});
    EXPECT_TRUE(local->scripts.empty());
}

TEST_F(MenuEventTest, FullWithoutAServerBringsTheLocalWindowForward) {
    // With no server at all, nothing opens in the browser and the local window is refreshed
    // instead.
    edit([](shell::Settings& settings) {
        settings.active.clear();
        settings.servers.clear();
    });
    shell::handle_menu_event(app, "full");
    EXPECT_TRUE(app.opened_with_system.empty());
    EXPECT_EQ(local->scripts, std::vector<std::string>{REFRESH});
}

TEST_F(MenuEventTest, ServerOpensTheServerForm) {
    // The server form is shown in the local window, which is also made visible.
    local->visible = false;
    shell::handle_menu_event(app, "server");
    EXPECT_TRUE(local->visible);
    EXPECT_EQ(local->scripts, std::vector<std::string>{SHOW_FORM});
}

TEST_F(MenuEventTest, ReloadReloadsMainOnly) {
    // Without a main window, reload creates nothing and runs nothing.
    shell::handle_menu_event(app, "reload");
    EXPECT_EQ(app.created, std::vector<std::string>{"settings"});
    EXPECT_TRUE(local->scripts.empty());
    open_main();
    // The first reload fails on eval and the second succeeds; only one reload script is recorded,
    // from the second call.
    main()->failing.insert("eval");
    shell::handle_menu_event(app, "reload");
    main()->failing.clear();
    shell::handle_menu_event(app, "reload");
    EXPECT_EQ(main()->scripts, std::vector<std::string>{"location.reload()"});
}

TEST_F(MenuEventTest, ZoomChangesEveryPlatformWindowAndTheFileThenTellsMain) {
    open_main();
    std::shared_ptr<FakeWindow> first = popup("popup-1");
    std::shared_ptr<FakeWindow> second = popup("popup-2");
    shell::handle_menu_event(app, "zoom-in");  // 1.25 + 0.1 = 1.35, rounded to 1.4
    // Every platform window, popups included, gets the new zoom. The local window is left alone,
    // the file holds 1.4, and only main gets the alert.
    for (const auto& window : {main(), first, second}) EXPECT_EQ(window->zoom, 1.4) << window->label();
    EXPECT_FALSE(local->zoom.has_value());
    ASSERT_TRUE(written());
    EXPECT_EQ(written()->window.zoom, 1.4);
    EXPECT_EQ(main()->scripts, std::vector<std::string>{zoom_alert("Zoom : 140 %")});
    EXPECT_TRUE(first->scripts.empty());

    // 1.4 steps to 1.3 and then 1.2, and reset writes 1.0 to the windows and the file; main gets
    // one alert per event.
    shell::handle_menu_event(app, "zoom-out");
    shell::handle_menu_event(app, "zoom-out");
    EXPECT_EQ(second->zoom, 1.2);
    shell::handle_menu_event(app, "zoom-reset");
    EXPECT_EQ(first->zoom, 1.0);
    EXPECT_EQ(written()->window.zoom, 1.0);
    EXPECT_EQ(main()->scripts, (std::vector<std::string>{zoom_alert("Zoom : 140 %"), zoom_alert("Zoom : 130 %"),
                                                         zoom_alert("Zoom : 120 %"), zoom_alert("Zoom : 100 %")}));
}

TEST_F(MenuEventTest, ZoomAtItsBoundsStillWritesAndTells) {
    open_main();
    edit([](shell::Settings& settings) { settings.window.zoom = 2.0; });
    // Already at 2.0, zoom-in changes nothing yet still writes the file and tells main; the same
    // holds at 0.5 for zoom-out.
    shell::handle_menu_event(app, "zoom-in");
    EXPECT_EQ(written()->window.zoom, 2.0);
    edit([](shell::Settings& settings) { settings.window.zoom = 0.5; });
    shell::handle_menu_event(app, "zoom-out");
    EXPECT_EQ(written()->window.zoom, 0.5);
    EXPECT_EQ(main()->scripts, (std::vector<std::string>{zoom_alert("Zoom : 200 %"), zoom_alert("Zoom : 50 %")}));
}

TEST_F(MenuEventTest, ZoomWithOnlyPopupsOrNoPlatformWindow) {
    // With no platform window, the value still moves from 1.25 to 1.4 and is written, and no
    // script goes anywhere.
    shell::handle_menu_event(app, "zoom-in");
    EXPECT_EQ(written()->window.zoom, 1.4);
    EXPECT_FALSE(local->zoom.has_value());
    EXPECT_TRUE(local->scripts.empty());
    std::shared_ptr<FakeWindow> only = popup("popup-7");
    shell::handle_menu_event(app, "zoom-in");
    // A popup opened later is zoomed by the next step to 1.5, with no alert since there is no main
    // window.
    EXPECT_EQ(only->zoom, 1.5);
    EXPECT_TRUE(only->scripts.empty());
}

TEST_F(MenuEventTest, AFailingWindowDoesNotStopTheOthers) {
    open_main();
    std::shared_ptr<FakeWindow> first = popup("popup-1");
    // set_zoom fails on the first popup only; main and the second popup still change, and main is
    // told.
    first->failing.insert("set_zoom");
    std::shared_ptr<FakeWindow> second = popup("popup-2");
    shell::handle_menu_event(app, "zoom-reset");
    EXPECT_EQ(main()->zoom, 1.0);
    EXPECT_EQ(second->zoom, 1.0);
    EXPECT_EQ(main()->scripts, std::vector<std::string>{zoom_alert("Zoom : 100 %")});
}

TEST_F(MenuEventTest, ZoomWhoseWriteFailsKeepsTheValueInMemoryOnly) {
    open_main();
    std::filesystem::remove_all(scratch / "config");
    // With the config folder removed and break_config_dir called, the settings write fails. The
    // value in memory moves to 1.4, the windows keep 1.25 and no alert is sent.
    break_config_dir();
    shell::handle_menu_event(app, "zoom-in");
    EXPECT_EQ(live().window.zoom, 1.4);
    EXPECT_EQ(main()->zoom, 1.25);
    EXPECT_TRUE(main()->scripts.empty());
    // The next step starts from the value in memory.
    shell::handle_menu_event(app, "zoom-in");
    EXPECT_EQ(live().window.zoom, 1.5);
    EXPECT_TRUE(main()->scripts.empty());
}

TEST_F(MenuEventTest, ZoomWithPoisonedSettingsDoesNothing) {
    open_main();
    // Poisoned live settings stop the zoom before anything happens: no window change, no alert, no
    // write.
    state->live_settings.poison();
    shell::handle_menu_event(app, "zoom-in");
    EXPECT_EQ(main()->zoom, 1.25);
    EXPECT_TRUE(main()->scripts.empty());
    EXPECT_FALSE(written());
}

}  // namespace
}  // namespace vorn::test
