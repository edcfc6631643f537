#include "framework/user_action_key.h"

#include <algorithm>
#include <array>

namespace vorn::fw {

namespace {

// The modifier keys of the UI Events key values.
constexpr std::array<std::string_view, 14> MODIFIER_KEYS = {
    "Alt",   "AltGraph", "CapsLock", "Control", "Fn",     "FnLock", "Hyper",
    "Meta",  "NumLock",  "ScrollLock", "Shift", "Super", "Symbol", "SymbolLock",
};

}  // namespace

bool key_press_is_user_action(std::string_view key, bool menu_shortcut) {
    if (menu_shortcut || key == "Escape") return false;
    return std::find(MODIFIER_KEYS.begin(), MODIFIER_KEYS.end(), key) == MODIFIER_KEYS.end();
}

}  // namespace vorn::fw
