#pragma once
// The name a download is saved under, made from the name a server, a page or
// an address gave: a name the file system stores as it is shown, that reads
// as what it is, and that stays in its folder.

#include <string>
#include <string_view>

namespace vorn::shell {

inline constexpr std::string_view DEFAULT_DOWNLOAD_NAME = "telechargement-vorn";

// Which file system's rules a name must also meet.
enum class NameRules { posix, windows };

#ifdef _WIN32
inline constexpr NameRules SYSTEM_NAME_RULES = NameRules::windows;
#else
inline constexpr NameRules SYSTEM_NAME_RULES = NameRules::posix;
#endif

// `name` (UTF-8; invalid sequences become U+FFFD) with each control character
// (U+0000-U+001F, U+007F-U+009F), bidirectional control (U+202A-U+202E,
// U+2066-U+2069) and "/" replaced with "_"; a name left empty or made only of
// dots becomes DEFAULT_DOWNLOAD_NAME. Windows rules also replace
// \ : * ? " < > | with "_", put "_" before a device name (CON, PRN, AUX, NUL,
// COM1-COM9, LPT1-LPT9, in any case, with or without an extension), and
// replace a final dot or space with "_".
std::string clean_download_name(std::string_view name, NameRules rules = SYSTEM_NAME_RULES);

}  // namespace vorn::shell
