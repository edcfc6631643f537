#pragma once
// What the URL parser's source files share (not a public interface).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/url.h"

namespace vorn::core::url_detail {

// ---- Input (url_input.cpp) ----

// Bytes to code points the way a browser decodes UTF-8 ("UTF-8 decode without
// BOM"): each maximal invalid subsequence becomes one U+FFFD.
std::u32string decode_utf8_lossy(std::string_view bytes);
// Valid UTF-8 for any bytes, with the same replacement.
std::string to_utf8_lossy(std::string_view bytes);
void append_code_point(std::string& out, char32_t c);

// The parser's input: invalid UTF-8 replaced, leading and trailing C0 control
// or space removed, every tab, line feed and carriage return removed.
std::u32string prepare_input(std::string_view bytes);

// ---- Percent-encoding (url_percent.cpp) ----

enum class EncodeSet {
    c0_control,
    fragment,
    query,
    special_query,
    path,
    userinfo,
    component,
    form_urlencoded,
};

// Appends c, UTF-8 percent-encoded when it is in `set`.
void percent_encode(std::string& out, char32_t c, EncodeSet set);
// Appends one byte, percent-encoded when it is in `set`.
void percent_encode_byte(std::string& out, unsigned char byte, EncodeSet set);
using core::percent_decode;

inline bool is_ascii_digit(char32_t c) { return c >= '0' && c <= '9'; }
inline bool is_ascii_hex_digit(char32_t c) {
    return is_ascii_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}
inline bool is_ascii_alpha(char32_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
inline bool is_ascii_alphanumeric(char32_t c) { return is_ascii_alpha(c) || is_ascii_digit(c); }
inline char32_t ascii_lower(char32_t c) { return (c >= 'A' && c <= 'Z') ? c + 0x20 : c; }
int hex_value(char32_t c);  // -1 when not a hex digit

// ---- Hosts (url_host.cpp, url_ipv4.cpp, url_ipv6.cpp) ----

// Parses a host and returns its serialisation; nullopt on failure.
// `is_opaque` is true for URLs whose scheme is not special.
std::optional<std::string> parse_host(std::u32string_view input, bool is_opaque);

bool ends_in_number(std::string_view ascii_domain);
// The IPv4 address in `input` ("1.2.3.4", "0x7f.1", "2130706433", ...).
std::optional<std::uint32_t> parse_ipv4(std::string_view input);
std::string serialize_ipv4(std::uint32_t address);
// The IPv6 address between the brackets, serialised with its brackets.
std::optional<std::string> parse_ipv6_serialized(std::u32string_view input);

// ---- Domain labels (url_idna_label.cpp) ----

// One label holding a non-ASCII code point, converted to ASCII as domain to
// ASCII does (several labels when the mapping produces dots).
std::optional<std::string> unicode_label_to_ascii(std::u32string_view label);

// ---- Punycode (url_punycode.cpp) ----

std::optional<std::u32string> punycode_decode(std::string_view input);
std::optional<std::string> punycode_encode(std::u32string_view input);

// ---- Schemes ----

bool is_special_scheme(std::string_view scheme);
// The default port of a special scheme; nullopt for "file" and the others.
std::optional<std::uint16_t> default_port(std::string_view scheme);

}  // namespace vorn::core::url_detail
