#pragma once
// The application's French menu bar, attached to every window, and what its
// items of the program's own do.

#include <array>
#include <span>
#include <string>
#include <string_view>

#include "core/result.h"
#include "framework/app.h"
#include "framework/menu.h"

namespace vorn::shell {

inline constexpr std::string_view MENU_ID_UPDATE = "update";
inline constexpr std::string_view MENU_ID_SERVER = "server";
inline constexpr std::string_view MENU_ID_FULL = "full";
inline constexpr std::string_view MENU_ID_RELOAD = "reload";
inline constexpr std::string_view MENU_ID_ZOOM_IN = "zoom-in";
inline constexpr std::string_view MENU_ID_ZOOM_OUT = "zoom-out";
inline constexpr std::string_view MENU_ID_ZOOM_RESET = "zoom-reset";
// A page item's id is this prefix followed by the key of its MENU_PAGES row.
inline constexpr std::string_view MENU_PAGE_ID_PREFIX = "page:";

// Opened outside the application, in the system's browser, by the item "full".
inline constexpr std::string_view FULL_PLATFORM_PATH = "/dashboard/";

// The page groups of the menu, in order; each key names a MENU_PAGES row.
struct MenuGroup {
    std::string_view title;
    std::span<const std::string_view> keys;
};
inline constexpr std::array<std::string_view, 6> AGENDA_GROUP_KEYS{"home",  "prepare", "receive",
                                                                   "notes", "board",   "settings"};
inline constexpr std::array<std::string_view, 2> TOOLS_GROUP_KEYS{"office", "files"};
inline constexpr std::array<MenuGroup, 2> MENU_GROUPS{{{"Agenda", AGENDA_GROUP_KEYS}, {"Outils", TOOLS_GROUP_KEYS}}};

// The menu bar, built once at start-up.
core::Result<fw::Menu> build_app_menu(fw::App& app);

// The one menu-event handler: the chosen item's id. Ids that are not the
// program's own do nothing; every failure is dropped, and a page that cannot
// be opened brings the local window forward.
void handle_menu_event(fw::App& app, const std::string& id);

}  // namespace vorn::shell
