/*
 * Builds Windows command lines and UTF-16 text. windows_command_line passes each argument through
 * quote_windows_argument and joins the results with spaces. The quoting counts a run of
 * backslashes and writes them only when the run ends: before a quotation mark, before another
 * character, or before the closing mark. widen_utf8 rejects invalid UTF-8 and treats a second
 * conversion that writes fewer units than the first call reported as a failure.
 */
#include "core/windows_text.h"

#ifdef _WIN32
#include <windows.h>

#include <limits>
#endif

namespace vorn::core {

std::string quote_windows_argument(std::string_view argument) {
    // An empty argument must be quoted, or it would vanish from the line; it becomes "".
    if (!argument.empty() && argument.find_first_of(" \t\n\v\"") == std::string_view::npos) {
        return std::string(argument);
    }
    std::string out = "\"";
    std::size_t backslashes = 0;
    // Example: a\"b becomes "a\\\"b", because the one backslash before the mark is doubled and one
    // more escapes the mark.
    for (char c : argument) {
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        // Backslashes count only before a quotation mark: there each one is
        // doubled, and one more escapes the mark itself.
        out.append(c == '"' ? backslashes * 2 + 1 : backslashes, '\\');
        backslashes = 0;
        out += c;
    }
    // Before the closing quotation mark.
    out.append(backslashes * 2, '\\');
    out += '"';
    return out;
}

std::string windows_command_line(const std::vector<std::string>& program_and_arguments) {
    std::string line;
    for (const std::string& argument : program_and_arguments) {
        if (!line.empty()) line += ' ';
        line += quote_windows_argument(argument);
    }
    return line;
}

#ifdef _WIN32
std::optional<std::wstring> widen_utf8(std::string_view utf8) {
    // Empty text succeeds with an empty string rather than being passed to the conversion.
    if (utf8.empty()) return std::wstring();
    if (utf8.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) return std::nullopt;
    const int length = static_cast<int>(utf8.size());
    const int size = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), length, nullptr, 0);
    if (size <= 0) return std::nullopt;
    std::wstring wide(static_cast<std::size_t>(size), L'\0');
    if (MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), length, wide.data(), size) != size) {
        return std::nullopt;
    }
    return wide;
}
#endif

}  // namespace vorn::core
