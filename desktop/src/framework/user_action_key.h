#pragma once
// Which key presses in a page count as the user's action there, as browsers
// define an activating key press: every key but Escape, a modifier key
// pressed alone, and a shortcut of the program's menu (which the menu takes
// before the page).

#include <string_view>

namespace vorn::fw {

// `key`: the pressed key as a page's KeyboardEvent.key names it ("Escape",
// "Shift", "AltGraph", "a", "Enter", ...); `menu_shortcut`: the key, with
// the modifiers held, is a shortcut of the program's menu.
bool key_press_is_user_action(std::string_view key, bool menu_shortcut);

}  // namespace vorn::fw
