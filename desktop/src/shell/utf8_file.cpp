#include "shell/utf8_file.h"

#include <cstdlib>
#include <fstream>
#include <system_error>

#include "core/text.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace vorn::shell {

std::optional<std::string> read_file_bytes(const std::filesystem::path& path) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::string text;
    char buffer[16384];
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
#ifdef _WIN32
    std::wstring wide_name(name, name + std::char_traits<char>::length(name));
    const wchar_t* value = _wgetenv(wide_name.c_str());
    if (value == nullptr) return std::nullopt;
    if (*value == L'\0') return std::string();
    int length = WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, value, -1, nullptr, 0, nullptr, nullptr);
    if (length <= 0) return std::nullopt;  // a lone surrogate: not valid Unicode
    std::string text(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, value, -1, text.data(), length, nullptr, nullptr);
    text.pop_back();  // the terminating NUL
    return text;
#else
    const char* value = std::getenv(name);
    if (value == nullptr) return std::nullopt;
    std::string text(value);
    if (!core::is_valid_utf8(text)) return std::nullopt;
    return text;
#endif
}

}  // namespace vorn::shell
