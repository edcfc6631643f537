#pragma once
// Small rules of the desktop facilities that need no window system.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace vorn::fw {

// A notification body for servers that read it as markup: & < > " and '
// written as character references.
std::string escape_notification_markup(std::string_view text);
// The body as sent to a notification server: escaped where the server reads
// markup (it advertises "body-markup"), else exactly as given.
std::string notification_body(std::string_view body, bool server_reads_markup);

// The first executable regular file named `name` in the directories of a
// PATH value. Empty and relative entries are skipped, so that nothing is
// ever started from the working directory.
std::optional<std::filesystem::path> find_on_path(std::string_view name, std::string_view path_value);

}  // namespace vorn::fw
