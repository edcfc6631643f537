#pragma once
// The system opener of Windows: an address goes to the URL handler of
// rundll32 ("url.dll,FileProtocolHandler"), which opens it with the system's
// default handler; a settings page goes to explorer. Which addresses reach
// the opener is the shell's rule; the command lines are built here, the same
// on every system.

#include <optional>
#include <string>
#include <string_view>

#include "core/result.h"

namespace vorn::fw {

// The system's microphone privacy settings.
inline constexpr std::string_view MICROPHONE_SETTINGS_PAGE = "ms-settings:privacy-microphone";

// rundll32 with the two arguments "url.dll,FileProtocolHandler" and the
// address, quoted by the Windows command-line rules.
std::string url_handler_command_line(std::string_view address);
// explorer with the page as its single argument.
std::string settings_page_command_line(std::string_view page);

#ifdef _WIN32
// Starts `program` of `folder` with the command line (UTF-8; its first word
// names the program). The program is given to the system by its full path,
// never found through the search path, which begins with the working
// directory. Not waited for; the process handles are closed at once. Fails
// when the folder is unknown, the line is not UTF-8 or the start fails.
core::Status start_detached(const std::optional<std::wstring>& folder, std::wstring_view program,
                            std::string_view command_line);

// Start the command lines above with rundll32.exe of the system folder and
// explorer.exe of the Windows folder.
core::Status open_with_url_handler(std::string_view address);
core::Status open_settings_page(std::string_view page);
#endif

}  // namespace vorn::fw
