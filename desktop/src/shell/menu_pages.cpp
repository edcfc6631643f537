/*
 * Linear search of the eight rows; the returned pointer points into the static table.
 */
#include "shell/menu_pages.h"

namespace vorn::shell {

const MenuPage* find_menu_page(std::string_view key) {
    for (const MenuPage& page : MENU_PAGES) {
        if (page.key == key) return &page;
    }
    return nullptr;
}

}  // namespace vorn::shell
