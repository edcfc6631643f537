#pragma once
// Text in the forms Windows takes: command lines whose arguments the C
// runtime and CommandLineToArgvW read back unchanged, and UTF-16 for the
// wide-character functions.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vorn::core {

// One argument by the Windows command-line rules: left alone when it is not
// empty and holds no space, tab, line feed, vertical tab or quotation mark;
// otherwise enclosed in quotation marks, each quotation mark preceded by a
// backslash, and the backslashes before a quotation mark (or the closing
// one) doubled.
std::string quote_windows_argument(std::string_view argument);

// A program and its arguments as one command line: each quoted as above,
// separated by single spaces.
std::string windows_command_line(const std::vector<std::string>& program_and_arguments);

#ifdef _WIN32
// UTF-8 text as UTF-16 for the wide-character functions; nullopt for text
// that is not valid UTF-8.
std::optional<std::wstring> widen_utf8(std::string_view utf8);
#endif

}  // namespace vorn::core
