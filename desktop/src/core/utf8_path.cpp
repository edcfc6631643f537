/*
 * Converts between std::filesystem::path and UTF-8 text. On Windows, each direction calls the
 * system conversion twice: first with no buffer to learn the size, then into a buffer of exactly
 * that size. Empty input, input longer than an int can count, or a size of zero or less gives an
 * empty string or path. Elsewhere the native name is already bytes, so the u8 forms are copied
 * byte for byte.
 */
#include "core/utf8_path.h"

#ifdef _WIN32
#include <windows.h>

#include <limits>
#endif

namespace vorn::core {

#ifdef _WIN32

// The wide-character conversions, without MB_ERR_INVALID_CHARS or
// WC_ERR_INVALID_CHARS: what cannot be converted becomes U+FFFD, never an
// exception or a cut.

std::string path_to_utf8(const std::filesystem::path& path) {
    const std::wstring& wide = path.native();
    // The conversion functions take the length as an int, so longer input cannot be passed.
    if (wide.empty() || wide.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) return {};
    const int length = static_cast<int>(wide.size());
    const int size = WideCharToMultiByte(CP_UTF8, 0, wide.data(), length, nullptr, 0, nullptr, nullptr);
    if (size <= 0) return {};
    std::string text(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), length, text.data(), size, nullptr, nullptr);
    return text;
}

std::filesystem::path utf8_to_path(std::string_view utf8) {
    if (utf8.empty() || utf8.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) return {};
    const int length = static_cast<int>(utf8.size());
    const int size = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), length, nullptr, 0);
    if (size <= 0) return {};
    std::wstring wide(static_cast<std::size_t>(size), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), length, wide.data(), size);
    return std::filesystem::path(std::move(wide));
}

#else

std::string path_to_utf8(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    // Turns the char8_t string into char holding the same bytes.
    return std::string(text.begin(), text.end());
}

std::filesystem::path utf8_to_path(std::string_view utf8) {
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

#endif

}  // namespace vorn::core
