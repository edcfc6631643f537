// Percent-encode sets, percent-encoding and percent-decoding.

#include <array>

#include "core/url_internal.h"

namespace vorn::core::url_detail {
namespace {

using AsciiSet = std::array<bool, 128>;

// The sets nest: each one below adds code points to the one before it.
// Every code point above U+007E is in all of them.
constexpr AsciiSet make_set(EncodeSet set) {
    AsciiSet s{};
    for (int c = 0; c < 0x20; ++c) s[c] = true;
    s[0x7F] = true;
    const auto add = [&s](std::string_view chars) {
        for (char c : chars) s[static_cast<unsigned char>(c)] = true;
    };
    switch (set) {
        case EncodeSet::c0_control:
            break;
        case EncodeSet::fragment:
            add(" \"<>`");
            break;
        case EncodeSet::query:
            add(" \"#<>");
            break;
        case EncodeSet::special_query:
            add(" \"#<>'");
            break;
        case EncodeSet::path:
            add(" \"#<>?`{}");
            break;
        case EncodeSet::userinfo:
            add(" \"#<>?`{}/:;=@[\\]^|");
            break;
        case EncodeSet::component:
            add(" \"#<>?`{}/:;=@[\\]^|$%&+,");
            break;
        case EncodeSet::form_urlencoded:
            add(" \"#<>?`{}/:;=@[\\]^|$%&+,!'()~");
            break;
    }
    return s;
}

constexpr std::array<AsciiSet, 8> sets = {
    make_set(EncodeSet::c0_control),  make_set(EncodeSet::fragment),
    make_set(EncodeSet::query),       make_set(EncodeSet::special_query),
    make_set(EncodeSet::path),        make_set(EncodeSet::userinfo),
    make_set(EncodeSet::component),   make_set(EncodeSet::form_urlencoded),
};

constexpr char hex_digits[] = "0123456789ABCDEF";

void append_escape(std::string& out, unsigned char byte) {
    out.push_back('%');
    out.push_back(hex_digits[byte >> 4]);
    out.push_back(hex_digits[byte & 0x0F]);
}

}  // namespace

void percent_encode(std::string& out, char32_t c, EncodeSet set) {
    if (c < 0x80) {
        percent_encode_byte(out, static_cast<unsigned char>(c), set);
        return;
    }
    std::string bytes;
    append_code_point(bytes, c);
    for (char b : bytes) append_escape(out, static_cast<unsigned char>(b));
}

void percent_encode_byte(std::string& out, unsigned char byte, EncodeSet set) {
    if (byte >= 0x7F || sets[static_cast<std::size_t>(set)][byte]) {
        append_escape(out, byte);
    } else {
        out.push_back(static_cast<char>(byte));
    }
}

int hex_value(char32_t c) {
    if (c >= '0' && c <= '9') return static_cast<int>(c - '0');
    if (c >= 'a' && c <= 'f') return static_cast<int>(c - 'a' + 10);
    if (c >= 'A' && c <= 'F') return static_cast<int>(c - 'A' + 10);
    return -1;
}

}  // namespace vorn::core::url_detail

namespace vorn::core {

std::string percent_decode(std::string_view input) {
    using url_detail::hex_value;
    std::string out;
    out.reserve(input.size());
    for (std::size_t i = 0; i < input.size(); ++i) {
        if (input[i] == '%' && i + 2 < input.size()) {
            const int high = hex_value(static_cast<unsigned char>(input[i + 1]));
            const int low = hex_value(static_cast<unsigned char>(input[i + 2]));
            if (high >= 0 && low >= 0) {
                out.push_back(static_cast<char>(high * 16 + low));
                i += 2;
                continue;
            }
        }
        out.push_back(input[i]);
    }
    return out;
}

}  // namespace vorn::core
