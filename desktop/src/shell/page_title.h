#pragma once
// What a platform page announces in its document title: an unread count in
// parentheses at the very start, and, during an incoming call, the telephone
// receiver (U+1F4DE) in front, optionally followed by the caller's name and
// " · ".

#include <cstdint>
#include <string>
#include <string_view>

namespace vorn::shell {

inline constexpr std::string_view CALL_MARKER = "\U0001F4DE";
inline constexpr std::string_view CALLER_SEPARATOR = " \u00B7 ";
// Caller names are cut to this many code points.
inline constexpr std::size_t CALLER_NAME_MAX = 80;

struct PageTitle {
    std::int64_t unread = 0;  // 0 when the title has no readable count
    bool in_call = false;
    std::string caller;       // empty when the call title names nobody
};

// Reads a title of valid UTF-8.
PageTitle read_page_title(std::string_view title);

}  // namespace vorn::shell
