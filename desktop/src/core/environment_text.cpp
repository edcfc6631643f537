/*
 * Reads one environment variable as UTF-8. On Windows it goes through _wgetenv and a two-pass
 * WideCharToMultiByte conversion; elsewhere it copies the bytes getenv returns.
 */
#include "core/environment_text.h"

#include <cstdlib>

#ifdef _WIN32
#include <windows.h>
#endif

namespace vorn::core {

std::optional<std::string> environment_text(const char* name) {
#ifdef _WIN32
    std::wstring wide_name(name, name + std::char_traits<char>::length(name));  // ASCII names
    const wchar_t* value = _wgetenv(wide_name.c_str());
    if (value == nullptr) return std::nullopt;
    if (*value == L'\0') return std::string();
    // Passing -1 converts through the terminator, so the sizing call counts the NUL.
    // WC_ERR_INVALID_CHARS makes it return 0 on an unpaired surrogate, which then gives nullopt.
    const int length = WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, value, -1, nullptr, 0, nullptr, nullptr);
    if (length <= 0) return std::nullopt;
    std::string text(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, value, -1, text.data(), length, nullptr, nullptr);
    text.pop_back();  // the terminating NUL
    return text;
#else
    const char* value = std::getenv(name);
    if (value == nullptr) return std::nullopt;
    return std::string(value);
#endif
}

}  // namespace vorn::core
