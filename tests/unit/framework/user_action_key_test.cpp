// Which key presses in a page count as the user's action: every key but
// Escape, a modifier key alone, and a shortcut of the program's menu.

#include <gtest/gtest.h>

#include <string>

#include "framework/user_action_key.h"

namespace vorn::fw {
namespace {

TEST(UserActionKey, EveryKeyButEscapeAModifierAloneAndAMenuShortcutIsAnAction) {
    struct Case {
        const char* key;
        bool menu_shortcut;
        bool action;
    };
    const Case cases[] = {
        {"a", false, true},
        {"Enter", false, true},
        {" ", false, true},
        {"Tab", false, true},
        {"F5", false, true},
        {"ArrowDown", false, true},
        {"Unidentified", false, true},
        {"", false, true},
        {"escape", false, true},  // names are compared as the page spells them
        {"Escape", false, false},
        {"Shift", false, false},
        {"Control", false, false},
        {"Alt", false, false},
        {"AltGraph", false, false},
        {"Meta", false, false},
        {"Super", false, false},
        {"Hyper", false, false},
        {"CapsLock", false, false},
        {"NumLock", false, false},
        {"ScrollLock", false, false},
        {"Fn", false, false},
        {"FnLock", false, false},
        {"Symbol", false, false},
        {"SymbolLock", false, false},
        {"r", true, false},  // Ctrl+R, the menu's
        {",", true, false},
        {"Escape", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + (c.menu_shortcut ? " (a menu shortcut)" : ""));
        EXPECT_EQ(key_press_is_user_action(c.key, c.menu_shortcut), c.action);
    }
}

}  // namespace
}  // namespace vorn::fw
