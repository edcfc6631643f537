#pragma once
// Menu accelerators in the framework's notation ("CmdOrCtrl+Shift+H"):
// modifiers and one key joined by "+", names compared without case.

#include <optional>
#include <string>
#include <string_view>

namespace vorn::fw {

// The same shortcut in Qt's portable key-sequence text ("Ctrl+Shift+H"):
// CmdOrCtrl, CommandOrControl, Ctrl and Control give Ctrl; Cmd, Command,
// Super and Meta give Meta; Alt and Option give Alt; Shift gives Shift. The
// key is a letter, a digit, one punctuation character, Plus, a named key
// (Space, Tab, Enter, Escape, arrows, Home, End, PageUp, PageDown, Insert,
// Delete, Backspace) or F1 to F24. nullopt for anything else.
std::optional<std::string> accelerator_to_portable_text(std::string_view accelerator);

}  // namespace vorn::fw
