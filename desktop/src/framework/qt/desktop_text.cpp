/*
 * Escapes notification bodies and looks up a program on a PATH value without touching the working
 * directory.
 */
#include "framework/qt/desktop_text.h"

#include "core/utf8_path.h"

#ifndef _WIN32
#include <unistd.h>
#endif

namespace vorn::fw {

// Works byte by byte: multi-byte UTF-8 sequences pass unchanged, since none of their bytes equal
// these five characters.
std::string escape_notification_markup(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            case '\'': out += "&apos;"; break;
            default: out.push_back(c);
        }
    }
    return out;
}

std::string notification_body(std::string_view body, bool server_reads_markup) {
    return server_reads_markup ? escape_notification_markup(body) : std::string(body);
}

std::optional<std::filesystem::path> find_on_path(std::string_view name, std::string_view path_value) {
    // A name with a slash is a path, not a program name, and is refused.
    if (name.empty() || name.find('/') != std::string_view::npos) return std::nullopt;
    std::size_t pos = 0;
    // The <= also reads the entry after a trailing ":", so "/usr/bin:" yields "/usr/bin" and then
    // an empty entry, which is skipped.
    while (pos <= path_value.size()) {
        std::size_t end = path_value.find(':', pos);
        if (end == std::string_view::npos) end = path_value.size();
        const std::filesystem::path dir = core::utf8_to_path(path_value.substr(pos, end - pos));
        pos = end + 1;
        if (dir.empty() || !dir.is_absolute()) continue;
        const std::filesystem::path candidate = dir / core::utf8_to_path(name);
        std::error_code error;
#ifdef _WIN32
        if (std::filesystem::is_regular_file(candidate, error)) return candidate;
#else
        // Besides being a regular file, the candidate must be executable by this process.
        if (std::filesystem::is_regular_file(candidate, error) && ::access(candidate.c_str(), X_OK) == 0) {
            return candidate;
        }
#endif
    }
    return std::nullopt;
}

}  // namespace vorn::fw
