#include "shell/download_name.h"

#include <algorithm>
#include <array>
#include <optional>

#include "core/text.h"

namespace vorn::shell {

namespace {

constexpr char REPLACEMENT = '_';

// Characters that change how the text around them reads (an override makes
// "invoice\u202Efdp.exe" read as a .pdf).
bool is_bidi_control(char32_t c) { return (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069); }

bool is_windows_reserved(char32_t c) {
    constexpr std::u32string_view reserved = U"\\:*?\"<>|";
    return reserved.find(c) != std::u32string_view::npos;
}

bool replaced(char32_t c, NameRules rules) {
    if (core::is_control(c) || is_bidi_control(c) || c == U'/') return true;
    return rules == NameRules::windows && is_windows_reserved(c);
}

// Windows opens a device for these names, whatever follows a first dot and
// with spaces before it.
bool is_device_name(std::string_view name) {
    constexpr std::array<std::string_view, 4> plain{"CON", "PRN", "AUX", "NUL"};
    std::string_view stem = name.substr(0, name.find('.'));
    while (stem.ends_with(' ')) stem.remove_suffix(1);
    if (std::any_of(plain.begin(), plain.end(),
                    [stem](std::string_view device) { return core::equals_ascii_ignoring_case(stem, device); })) {
        return true;
    }
    if (stem.size() != 4 || stem[3] < '1' || stem[3] > '9') return false;
    const std::string_view prefix = stem.substr(0, 3);
    return core::equals_ascii_ignoring_case(prefix, "COM") || core::equals_ascii_ignoring_case(prefix, "LPT");
}

}  // namespace

std::string clean_download_name(std::string_view name, NameRules rules) {
    const std::optional<std::u32string> decoded = core::decode_utf8(core::to_valid_utf8(name));
    std::string cleaned;
    for (const char32_t c : decoded.value_or(std::u32string())) {
        core::append_utf8(cleaned, replaced(c, rules) ? char32_t{REPLACEMENT} : c);
    }
    if (cleaned.find_first_not_of('.') == std::string::npos) return std::string(DEFAULT_DOWNLOAD_NAME);
    if (rules == NameRules::windows) {
        if (is_device_name(cleaned)) cleaned.insert(cleaned.begin(), REPLACEMENT);
        // Windows drops a final dot or space, which would give another name.
        if (cleaned.back() == '.' || cleaned.back() == ' ') cleaned.back() = REPLACEMENT;
    }
    return cleaned;
}

}  // namespace vorn::shell
