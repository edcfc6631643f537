#pragma once
// The platform's eight main pages, in the order of the menu, of module_info
// and of the local screen's page tiles. The keys double as the menu ids
// ("page:" + key) and as the `target` of open_platform.

#include <array>
#include <optional>
#include <string_view>

namespace vorn::shell {

struct MenuPage {
    std::string_view key;    // ASCII, unique, compared exactly
    std::string_view label;  // French
    std::string_view path;   // absolute path under the server, starting and ending with "/"
    std::optional<std::string_view> accelerator;  // menu notation; CmdOrCtrl is Control here
};

inline constexpr std::array<MenuPage, 8> MENU_PAGES{{
    {"home", "Agenda", "/agenda/", "CmdOrCtrl+Shift+H"},
    {"prepare", "Préparer les audiences", "/agenda/audiences/", "CmdOrCtrl+Shift+A"},
    {"receive", "Mes audiences", "/agenda/mes-audiences/", "CmdOrCtrl+Shift+M"},
    {"notes", "Notes", "/agenda/notes/", "CmdOrCtrl+Shift+N"},
    {"board", "Tableau de bord", "/agenda/tableau/", std::nullopt},
    {"settings", "Paramétrage des audiences", "/agenda/parametrage/", std::nullopt},
    {"office", "Outils du bureau", "/bureau/app/", std::nullopt},
    {"files", "Mes fichiers (VORN Cloud)", "/cloud/", std::nullopt},
}};

// The row with exactly this key (case-sensitive), or nullptr.
const MenuPage* find_menu_page(std::string_view key);

}  // namespace vorn::shell
