/*
 * Builds the French menu bar: a product submenu, an edit submenu, one submenu per MENU_GROUPS
 * entry, then view and window submenus. handle_menu_event maps the ids of the program's own action
 * items back to actions. A page item's id is MENU_PAGE_ID_PREFIX plus its key, so the handler
 * strips the prefix and looks the page up again through find_menu_page. Predefined items carry
 * roles rather than these ids, so their events match none of the branches in the handler.
 */
#include "shell/app_menu.h"

#include <memory>
#include <optional>

#include "context/app_context.h"
#include "core/url.h"
#include "shell/app_state.h"
#include "shell/menu_pages.h"
#include "shell/navigation.h"
#include "shell/platform_windows.h"
#include "shell/server_address.h"
#include "shell/update_check.h"
#include "shell/zoom.h"

namespace vorn::shell {

namespace {

using fw::MenuItem;
using fw::MenuRole;

// Converts the views to owned strings; an omitted accelerator is passed on as an empty string.
MenuItem action(std::string_view id, std::string_view label, std::string_view accelerator = {}) {
    return MenuItem::action(std::string(id), std::string(label), std::string(accelerator));
}

// The key "notes", for example, gives the id "page:notes"; a page without an accelerator gets an
// empty one.
MenuItem page_item(const MenuPage& page) {
    return action(std::string(MENU_PAGE_ID_PREFIX) + std::string(page.key), page.label, page.accelerator.value_or(""));
}

// A key that find_menu_page does not know is left out silently, so a group's submenu can hold
// fewer items than its keys, or none.
MenuItem group_submenu(const MenuGroup& group, bool with_platform_items) {
    std::vector<MenuItem> items;
    for (std::string_view key : group.keys) {
        if (const MenuPage* page = find_menu_page(key)) items.push_back(page_item(*page));
    }
    if (with_platform_items) {
        items.push_back(MenuItem::separator());
        items.push_back(action(MENU_ID_FULL, "Ouvrir la plateforme VORN complète"));
        items.push_back(action(MENU_ID_RELOAD, "Recharger la page", "CmdOrCtrl+R"));
    }
    return MenuItem::submenu(std::string(group.title), std::move(items));
}

// An unknown key does nothing; a path that cannot be opened brings the settings window forward
// instead.
void open_menu_page(fw::App& app, std::string_view key) {
    const MenuPage* page = find_menu_page(key);
    if (page == nullptr) return;
    if (!open_platform_path(app, page->path)) show_settings_window(app, false);
}

// The platform's dashboard, outside the application.
void open_full_platform(fw::App& app) {
    // Without an AppState the default Settings are used, and the active server comes from that
    // copy.
    const std::shared_ptr<AppState> state = app.state<AppState>();
    const Settings copy = state ? settings_snapshot(*state) : Settings{};
    const core::Result<core::Url> server = active_server_url(copy.active);
    // The dashboard path is parsed against the active server's URL; a failure at either step
    // leaves `dashboard` empty.
    const std::optional<core::Url> dashboard =
        server ? core::Url::parse(FULL_PLATFORM_PATH, &*server) : std::optional<core::Url>();
    if (!dashboard) {
        show_settings_window(app, false);
        return;
    }
    open_external(app, *dashboard);
}

void reload_main(fw::App& app) {
    // A missing main window does nothing, and the script's result is discarded.
    if (const std::shared_ptr<fw::Window> main = app.window(MAIN_LABEL)) (void)main->eval("location.reload()");
}

}  // namespace

// The app is not consulted, and every path shown here returns a menu.
core::Result<fw::Menu> build_app_menu(fw::App& /*app*/) {
    fw::Menu menu;
    menu.submenus.push_back(MenuItem::submenu(std::string(context::PRODUCT_NAME),
                                              {MenuItem::predefined(MenuRole::About),
                                               action(MENU_ID_UPDATE, "Rechercher une mise à jour…"),
                                               MenuItem::separator(),
                                               action(MENU_ID_SERVER, "Connexion serveur…", "CmdOrCtrl+,"),
                                               MenuItem::separator(),
                                               MenuItem::predefined(MenuRole::Hide),
                                               MenuItem::predefined(MenuRole::HideOthers),
                                               MenuItem::separator(),
                                               MenuItem::predefined(MenuRole::Quit)}));
    menu.submenus.push_back(MenuItem::submenu("Édition", {MenuItem::predefined(MenuRole::Undo),
                                                          MenuItem::predefined(MenuRole::Redo),
                                                          MenuItem::separator(),
                                                          MenuItem::predefined(MenuRole::Cut),
                                                          MenuItem::predefined(MenuRole::Copy),
                                                          MenuItem::predefined(MenuRole::Paste),
                                                          MenuItem::predefined(MenuRole::SelectAll)}));
    // Only the first group ends with the platform's own items.
    bool first_group = true;
    // MENU_GROUPS lists Agenda first, so only Agenda gets the separator, the full-platform item
    // and the reload item.
    for (const MenuGroup& group : MENU_GROUPS) {
        menu.submenus.push_back(group_submenu(group, first_group));
        first_group = false;
    }
    menu.submenus.push_back(MenuItem::submenu("Affichage", {action(MENU_ID_ZOOM_IN, "Agrandir", "CmdOrCtrl+="),
                                                            action(MENU_ID_ZOOM_OUT, "Réduire", "CmdOrCtrl+-"),
                                                            action(MENU_ID_ZOOM_RESET, "Taille réelle", "CmdOrCtrl+0"),
                                                            MenuItem::separator(),
                                                            MenuItem::predefined(MenuRole::ToggleFullScreen)}));
    menu.submenus.push_back(MenuItem::submenu("Fenêtre", {MenuItem::predefined(MenuRole::Minimize),
                                                          MenuItem::predefined(MenuRole::Maximize),
                                                          MenuItem::separator(),
                                                          MenuItem::predefined(MenuRole::CloseWindow)}));
    return menu;
}

void handle_menu_event(fw::App& app, const std::string& id) {
    // The prefix test comes first: "page:home" opens the page with key "home".
    if (std::string_view(id).starts_with(MENU_PAGE_ID_PREFIX)) {
        open_menu_page(app, std::string_view(id).substr(MENU_PAGE_ID_PREFIX.size()));
    } else if (id == MENU_ID_FULL) {
        open_full_platform(app);
    } else if (id == MENU_ID_SERVER) {
        show_settings_window(app, true);
    } else if (id == MENU_ID_UPDATE) {
        start_update_check(app, true);
    } else if (id == MENU_ID_RELOAD) {
        reload_main(app);
    } else if (id == MENU_ID_ZOOM_IN) {
        // Zoom in and out use the same step with opposite signs; reset passes no amount.
        apply_zoom(app, ZoomMode::Step, ZOOM_STEP);
    } else if (id == MENU_ID_ZOOM_OUT) {
        apply_zoom(app, ZoomMode::Step, -ZOOM_STEP);
    } else if (id == MENU_ID_ZOOM_RESET) {
        // Any other id falls through every branch and is ignored.
        apply_zoom(app, ZoomMode::Reset);
    }
}

}  // namespace vorn::shell
