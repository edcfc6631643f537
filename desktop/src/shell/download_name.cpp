#include "shell/download_name.h"

#include <algorithm>
#include <array>
#include <string>

#include "core/text.h"

namespace vorn::shell {

namespace {

constexpr char REPLACEMENT = '_';
constexpr std::size_t MAX_EXTENSION_CHARACTERS = 16;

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

// What `c` takes of a name's length: bytes of UTF-8, or UTF-16 units.
std::size_t units(char32_t c, NameRules rules) {
    if (rules == NameRules::windows) return c < 0x10000 ? 1 : 2;
    return c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4;
}

std::u32string code_points(std::string_view text) {
    return core::decode_utf8(core::to_valid_utf8(text)).value_or(std::u32string());
}

std::size_t units(std::string_view text, NameRules rules) {
    std::size_t total = 0;
    for (const char32_t c : code_points(text)) total += units(c, rules);
    return total;
}

// The longest start of `text` made of whole characters that takes at most
// `room` units.
std::string cut_to(std::string_view text, std::size_t room, NameRules rules) {
    std::string cut;
    std::size_t used = 0;
    for (const char32_t c : code_points(text)) {
        used += units(c, rules);
        if (used > room) break;
        core::append_utf8(cut, c);
    }
    return cut;
}

// Where the extension of `name` starts, or its size when it has none.
std::size_t extension_start(std::string_view name) {
    const std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos || dot == 0) return name.size();
    const std::string_view extension = name.substr(dot + 1);
    const std::size_t length = core::count_code_points(core::to_valid_utf8(extension));
    if (length == 0 || length > MAX_EXTENSION_CHARACTERS || extension.find(' ') != std::string_view::npos) {
        return name.size();
    }
    return dot;
}

}  // namespace

std::string clean_download_name(std::string_view name, NameRules rules) {
    std::string cleaned;
    for (const char32_t c : code_points(name)) {
        core::append_utf8(cleaned, replaced(c, rules) ? char32_t{REPLACEMENT} : c);
    }
    cleaned.erase(0, cleaned.find_first_not_of('.'));
    if (cleaned.empty()) return std::string(DEFAULT_DOWNLOAD_NAME);
    if (rules == NameRules::windows && is_device_name(cleaned)) cleaned.insert(cleaned.begin(), REPLACEMENT);
    return download_name_variant(cleaned, 0, rules);
}

std::string download_name_variant(std::string_view name, unsigned number, NameRules rules) {
    const std::size_t stem_end = extension_start(name);
    std::string tail = number == 0 ? std::string() : " (" + std::to_string(number) + ")";
    tail += name.substr(stem_end);
    const std::size_t room = MAX_NAME_LENGTH - units(WORKING_SUFFIX, rules);
    const std::size_t tail_units = units(tail, rules);
    std::string variant = cut_to(name.substr(0, stem_end), room > tail_units ? room - tail_units : 0, rules);
    variant += tail;
    // Windows drops a final dot or space, which would give another name.
    if (rules == NameRules::windows && !variant.empty() && (variant.back() == '.' || variant.back() == ' ')) {
        variant.back() = REPLACEMENT;
    }
    return variant;
}

}  // namespace vorn::shell
