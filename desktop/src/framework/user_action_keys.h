#pragma once
// Which key presses in a page are an action of its user, as browsers define
// an activating key press: the press of any key but Escape and a modifier
// key pressed alone. Keys are named by the `key` value of the page's
// keyboard events (UI Events).
//
// A key combination that the program's menu takes as its shortcut is no
// action either, and needs no rule of its own: the menu takes it before the
// web view does, so that its key's press never reaches the page (only the
// modifier's press, and the releases). A combination that the web engine
// keeps for the page (the edit keys, Ctrl+C and the like, in a text field)
// does reach it, and the menu does not act on it: it is the page's, and
// counts, as in a browser.

#include <array>
#include <string_view>

namespace vorn::fw {

// The keys whose press is no action: Escape and the modifier keys (the
// UI Events modifier keys, locks included, and the legacy Hyper and Super).
inline constexpr std::array<std::string_view, 15> NON_ACTION_KEYS = {
    "Escape", "Alt",     "AltGraph",   "CapsLock", "Control", "Fn",     "FnLock",    "Hyper",
    "Meta",   "NumLock", "ScrollLock", "Shift",    "Super",   "Symbol", "SymbolLock",
};

// Whether the press of the key with this `key` value is an action of the user.
bool is_action_key(std::string_view key);

}  // namespace vorn::fw
