// Percent-encoded bytes (https://url.spec.whatwg.org/#percent-encoded-bytes):
// the percent-encode sets, percent-encoding and percent-decoding.

#include <array>

#include "core/url_internal.h"

namespace vorn::core::url_detail {
namespace {

using AsciiSet = std::array<bool, 128>;

// Each set is written out whole over ASCII; the C0 controls, U+007F and every
// code point above U+007E are in all of them. They nest as the Standard builds
// them: C0 control ⊂ fragment; C0 control ⊂ query ⊂ special-query; and
// query ⊂ path ⊂ userinfo ⊂ component ⊂ application/x-www-form-urlencoded.
// Fragment and query overlap without nesting, as do special-query and path.
constexpr AsciiSet make_set(EncodeSet set) {
    AsciiSet s{};
    for (int c = 0; c < 0x20; ++c) s[c] = true;
    s[0x7F] = true;
    const auto add = [&s](std::string_view chars) {
        for (char c : chars) s[static_cast<unsigned char>(c)] = true;
    };
    switch (set) {
        // https://url.spec.whatwg.org/#c0-control-percent-encode-set
        case EncodeSet::c0_control:
            break;
        // https://url.spec.whatwg.org/#fragment-percent-encode-set
        case EncodeSet::fragment:
            add(" \"<>`");
            break;
        // https://url.spec.whatwg.org/#query-percent-encode-set
        case EncodeSet::query:
            add(" \"#<>");
            break;
        // https://url.spec.whatwg.org/#special-query-percent-encode-set
        case EncodeSet::special_query:
            add(" \"#<>'");
            break;
        // https://url.spec.whatwg.org/#path-percent-encode-set
        // NOTE: Without the '^' that the Standard now adds: the web-platform-tests
        // data in tests/data still expects it as is.
        case EncodeSet::path:
            add(" \"#<>?`{}");
            break;
        // https://url.spec.whatwg.org/#userinfo-percent-encode-set
        case EncodeSet::userinfo:
            add(" \"#<>?`{}/:;=@[\\]^|");
            break;
        // https://url.spec.whatwg.org/#component-percent-encode-set
        case EncodeSet::component:
            add(" \"#<>?`{}/:;=@[\\]^|$%&+,");
            break;
        // https://url.spec.whatwg.org/#application-x-www-form-urlencoded-percent-encode-set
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

// https://url.spec.whatwg.org/#percent-encode
void append_escape(std::string& out, unsigned char byte) {
    out.push_back('%');
    out.push_back(hex_digits[byte >> 4]);
    out.push_back(hex_digits[byte & 0x0F]);
}

}  // namespace

// https://url.spec.whatwg.org/#utf-8-percent-encode
// NOTE: Percent-encode after encoding, with UTF-8 as the only encoding, merged.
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

// https://url.spec.whatwg.org/#percent-decode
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
