/*
 * Reads a whole regular file as raw bytes in 16 KiB chunks. The UTF-8 readers pass those bytes, or
 * an environment value, through core::is_valid_utf8 and turn any failure or invalid text into
 * nullopt.
 */
#include "shell/utf8_file.h"

#include <fstream>
#include <system_error>

#include "core/environment_text.h"
#include "core/text.h"

namespace vorn::shell {

std::optional<std::string> read_file_bytes(const std::filesystem::path& path) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::string text;
    char buffer[16384];
    // A short last chunk makes read fail, but gcount still holds its length, so that chunk is
    // appended before eof ends the loop; a 40000-byte file is read as 16384, 16384 and 7232 bytes.
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
        text.append(buffer, static_cast<std::size_t>(in.gcount()));
        if (in.eof()) break;
    }
    if (in.bad()) return std::nullopt;
    return text;
}

std::optional<std::string> read_utf8_file(const std::filesystem::path& path) {
    std::optional<std::string> text = read_file_bytes(path);
    if (!text || !core::is_valid_utf8(*text)) return std::nullopt;
    return text;
}

std::optional<std::string> read_utf8_env(const char* name) {
    std::optional<std::string> text = core::environment_text(name);
    if (!text || !core::is_valid_utf8(*text)) return std::nullopt;
    return text;
}

}  // namespace vorn::shell
