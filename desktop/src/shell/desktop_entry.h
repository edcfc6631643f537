#pragma once
// The program's desktop entry (app.vorn.agenda.desktop): the launcher that an
// installation puts in share/applications, and the same text that the
// program writes for the current user at every start so that its links reach
// it. Both name the icon app.vorn.agenda of the hicolor theme.

#include <optional>
#include <string>
#include <string_view>

#include "context/app_context.h"

namespace vorn::shell {

inline constexpr std::string_view DESKTOP_FILE_NAME = "app.vorn.agenda.desktop";
// The icon name of the entry, the windows' class and the notifications.
inline constexpr std::string_view ICON_NAME = context::APP_IDENTIFIER;

// The executable path as the first argument of a desktop entry's Exec key:
// the path itself when it holds no reserved character, else quoted and
// escaped so that no character of the path can end the argument or expand;
// a literal percent sign is doubled in both forms, so that it is no field
// code. nullopt for a path that a desktop entry cannot hold (control
// characters, invalid UTF-8).
std::optional<std::string> desktop_exec_argument(std::string_view path);

// The whole desktop entry for an Exec argument made by desktop_exec_argument.
std::string desktop_entry_text(std::string_view exec_argument);

}  // namespace vorn::shell
