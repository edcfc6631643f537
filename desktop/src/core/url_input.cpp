// Turning the parser's input bytes into code points.
//
// Input need not be valid UTF-8. It is decoded as a browser decodes a UTF-8
// page: each maximal subpart of an ill-formed sequence becomes one U+FFFD, so
// such bytes end up percent-encoded as "%EF%BF%BD" in the URL.

#include "core/url_internal.h"

namespace vorn::core::url_detail {
namespace {

constexpr char32_t replacement = 0xFFFD;

template <class Emit>
void decode_utf8(std::string_view bytes, Emit&& emit) {
    char32_t code_point = 0;
    int needed = 0;
    int seen = 0;
    unsigned char lower = 0x80;
    unsigned char upper = 0xBF;
    std::size_t i = 0;
    while (i < bytes.size()) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        if (needed == 0) {
            ++i;
            if (b <= 0x7F) {
                emit(static_cast<char32_t>(b));
            } else if (b >= 0xC2 && b <= 0xDF) {
                needed = 1;
                code_point = b & 0x1Fu;
            } else if (b >= 0xE0 && b <= 0xEF) {
                if (b == 0xE0) lower = 0xA0;
                if (b == 0xED) upper = 0x9F;
                needed = 2;
                code_point = b & 0x0Fu;
            } else if (b >= 0xF0 && b <= 0xF4) {
                if (b == 0xF0) lower = 0x90;
                if (b == 0xF4) upper = 0x8F;
                needed = 3;
                code_point = b & 0x07u;
            } else {
                emit(replacement);
            }
            continue;
        }
        if (b < lower || b > upper) {
            // The byte is not consumed: it may start the next sequence.
            code_point = 0;
            needed = 0;
            seen = 0;
            lower = 0x80;
            upper = 0xBF;
            emit(replacement);
            continue;
        }
        ++i;
        lower = 0x80;
        upper = 0xBF;
        code_point = (code_point << 6) | (b & 0x3Fu);
        if (++seen == needed) {
            emit(code_point);
            code_point = 0;
            needed = 0;
            seen = 0;
        }
    }
    if (needed != 0) emit(replacement);
}

bool is_c0_control_or_space(char32_t c) { return c <= 0x20; }
bool is_tab_or_newline(char32_t c) { return c == '\t' || c == '\n' || c == '\r'; }

}  // namespace

std::u32string decode_utf8_lossy(std::string_view bytes) {
    std::u32string out;
    out.reserve(bytes.size());
    decode_utf8(bytes, [&](char32_t c) { out.push_back(c); });
    return out;
}

void append_code_point(std::string& out, char32_t c) {
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

std::string to_utf8_lossy(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    decode_utf8(bytes, [&](char32_t c) { append_code_point(out, c); });
    return out;
}

// The first steps of https://url.spec.whatwg.org/#concept-basic-url-parser:
// leading and trailing C0 control or space removed, then every ASCII tab or
// newline. The bytes are decoded first.
std::u32string prepare_input(std::string_view bytes) {
    std::u32string decoded;
    decoded.reserve(bytes.size());
    decode_utf8(bytes, [&](char32_t c) { decoded.push_back(c); });

    std::size_t begin = 0;
    std::size_t end = decoded.size();
    while (begin < end && is_c0_control_or_space(decoded[begin])) ++begin;
    while (end > begin && is_c0_control_or_space(decoded[end - 1])) --end;

    std::u32string out;
    out.reserve(end - begin);
    for (std::size_t i = begin; i < end; ++i) {
        if (!is_tab_or_newline(decoded[i])) out.push_back(decoded[i]);
    }
    return out;
}

}  // namespace vorn::core::url_detail
