#include "shell/page_title.h"

#include <algorithm>
#include <charconv>

#include "core/text.h"

namespace vorn::shell {

namespace {

// A signed 64-bit decimal: an optional sign and one or more ASCII digits,
// nothing else; 0 for anything else or a value out of range.
std::int64_t read_signed(std::string_view text) {
    std::string_view digits = text;
    if (digits.starts_with('+') || digits.starts_with('-')) digits.remove_prefix(1);
    if (digits.empty() || !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return 0;
    }
    // from_chars reads a minus sign but no plus sign.
    if (text.starts_with('+')) text.remove_prefix(1);
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return 0;
    return value;
}

// "(N)" at the very start, trailing "+" signs inside ignored ("(99+)").
std::int64_t read_count(std::string_view text) {
    if (!text.starts_with('(')) return 0;
    const std::size_t close = text.find(')', 1);
    if (close == std::string_view::npos) return 0;
    std::string_view inner = text.substr(1, close - 1);
    while (inner.ends_with('+')) inner.remove_suffix(1);
    return read_signed(inner);
}

}  // namespace

PageTitle read_page_title(std::string_view title) {
    PageTitle page;
    std::string_view rest = core::trim_leading_white_space(title);
    if (rest.starts_with(CALL_MARKER)) {
        while (rest.starts_with(CALL_MARKER)) rest.remove_prefix(CALL_MARKER.size());
        rest = core::trim_leading_white_space(rest);
        page.in_call = true;
        if (!rest.starts_with('(')) {
            if (const std::size_t separator = rest.find(CALLER_SEPARATOR); separator != std::string_view::npos) {
                page.caller = std::string(core::cut_code_points(rest.substr(0, separator), CALLER_NAME_MAX));
                rest = core::trim_leading_white_space(rest.substr(separator + CALLER_SEPARATOR.size()));
            }
        }
    }
    page.unread = read_count(rest);
    return page;
}

}  // namespace vorn::shell
