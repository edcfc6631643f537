#pragma once
// Unicode text helpers over UTF-8 strings.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace vorn::core {

// The Unicode White_Space property: tab, LF, VT, FF, CR, space, U+0085,
// U+00A0, U+1680, U+2000..U+200A, U+2028, U+2029, U+202F, U+205F, U+3000.
bool is_white_space(char32_t c);
// Removes White_Space characters from both ends of valid UTF-8 text.
std::string_view trim_white_space(std::string_view text);
// Removes White_Space characters from the start of valid UTF-8 text.
std::string_view trim_leading_white_space(std::string_view text);

// ASCII case-insensitive equality; other bytes compare exactly.
bool equals_ascii_ignoring_case(std::string_view a, std::string_view b);
bool is_valid_utf8(std::string_view bytes);
// The code points of valid UTF-8, or nullopt for invalid input.
std::optional<std::u32string> decode_utf8(std::string_view bytes);
void append_utf8(std::string& out, char32_t c);
std::string encode_utf8(std::u32string_view text);
// Bytes as UTF-8, each invalid sequence replaced by U+FFFD.
std::string to_valid_utf8(std::string_view bytes);

std::size_t count_code_points(std::string_view valid_utf8);
// The first `n` code points of valid UTF-8.
std::string_view cut_code_points(std::string_view valid_utf8, std::size_t n);

// Control characters: below U+0020 and U+007F..U+009F.
bool is_control(char32_t c);
// True when valid UTF-8 text holds a control character.
bool has_control(std::string_view valid_utf8);

}  // namespace vorn::core
