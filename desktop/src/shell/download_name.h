#pragma once
// The name a download is saved under, made from the name a server, a page or
// an address gave: a name the file system stores as it is shown, that reads
// as what it is, that stays in its folder and that fits in it while the web
// view writes it.

#include <cstddef>
#include <string>
#include <string_view>

namespace vorn::shell {

inline constexpr std::string_view DEFAULT_DOWNLOAD_NAME = "telechargement-vorn";

// The web view writes a download to "<name>.download" and renames it once
// finished: both names must fit in the folder.
inline constexpr std::string_view WORKING_SUFFIX = ".download";

// The longest name of a folder entry: 255 bytes of UTF-8 on Linux file
// systems (ext4, btrfs, tmpfs), 255 UTF-16 units on Windows (NTFS).
inline constexpr std::size_t MAX_NAME_LENGTH = 255;

// Which file system's rules a name must also meet.
enum class NameRules { posix, windows };

#ifdef _WIN32
inline constexpr NameRules SYSTEM_NAME_RULES = NameRules::windows;
#else
inline constexpr NameRules SYSTEM_NAME_RULES = NameRules::posix;
#endif

// `name` (UTF-8; invalid sequences become U+FFFD) with each control character
// (U+0000-U+001F, U+007F-U+009F), bidirectional control (U+202A-U+202E,
// U+2066-U+2069) and "/" replaced with "_", then without its leading dots,
// which would make a hidden file that can change how other programs behave;
// a name left empty becomes DEFAULT_DOWNLOAD_NAME. Windows rules also
// replace \ : * ? " < > | with "_", put "_" before a device name (CON, PRN,
// AUX, NUL, COM1-COM9, LPT1-LPT9, in any case, with or without an
// extension), and replace a final dot or space with "_". The name is then
// shortened as download_name_variant shortens it.
std::string clean_download_name(std::string_view name, NameRules rules = SYSTEM_NAME_RULES);

// A cleaned `name` as it is saved: itself for number 0, else numbered before
// its extension ("rapport.pdf", 2 -> "rapport (2).pdf"; a name without
// extension takes the number at its end). Its extension is the part from its
// last dot, when that dot does not start the name and 1 to 16 characters
// without a space follow it. Shortened, when with WORKING_SUFFIX it is longer
// than MAX_NAME_LENGTH (in the units of `rules`), by whole characters taken
// off the end of the part before the number and the extension, both kept.
std::string download_name_variant(std::string_view name, unsigned number, NameRules rules = SYSTEM_NAME_RULES);

}  // namespace vorn::shell
