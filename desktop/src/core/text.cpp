/*
 * Validates, decodes, trims, repairs, measures and re-encodes UTF-8 text. A single decoder,
 * decode_at, reads one sequence and reports whether it is valid, its code point and how many bytes
 * it spans. Every scanning function advances by that length. An invalid sequence advances only by
 * its maximal subpart, so to_valid_utf8 emits one U+FFFD per such subpart. count_code_points and
 * cut_code_points count non-continuation bytes without decoding, so their input must already be
 * valid.
 */
#include "core/text.h"

#include <algorithm>

namespace vorn::core {

namespace {

constexpr char32_t REPLACEMENT = 0xFFFD;

// Result of decode_at. length is always at least one, so a scanning loop that adds it always moves
// forward.
struct Decoded {
    bool valid;
    char32_t code_point;  // valid sequences only
    std::size_t length;   // bytes taken; for an invalid sequence, its maximal subpart
};

unsigned char byte_at(std::string_view bytes, std::size_t i) { return static_cast<unsigned char>(bytes[i]); }

// Decodes the sequence starting at `pos` (pos < size). An invalid sequence
// reports the length of its maximal subpart (at least one byte), so that the
// caller can resume at the first byte that cannot continue it.
Decoded decode_at(std::string_view bytes, std::size_t pos) {
    const unsigned char lead = byte_at(bytes, pos);
    if (lead < 0x80) return {true, lead, 1};

    std::size_t needed;
    char32_t value;
    // Only the second byte has a narrowed range, which depends on the lead byte. Later bytes
    // always accept 0x80..0xBF.
    unsigned char low = 0x80;   // accepted range of the second byte
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        needed = 1;
        value = lead & 0x1Fu;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        needed = 2;
        value = lead & 0x0Fu;
        // E0 80 80 would be an overlong U+0000. Its second byte 0x80 is below 0xA0, so length 1
        // comes back, and the caller then rejects 0x80 as a lead byte on its own.
        if (lead == 0xE0) low = 0xA0;   // no overlong forms
        if (lead == 0xED) high = 0x9F;  // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        needed = 3;
        value = lead & 0x07u;
        if (lead == 0xF0) low = 0x90;   // no overlong forms
        if (lead == 0xF4) high = 0x8F;  // nothing above U+10FFFF
    } else {
        return {false, 0, 1};
    }

    std::size_t taken = 1;
    for (std::size_t k = 0; k < needed; ++k) {
        const std::size_t i = pos + taken;
        // A sequence cut off by the end of the input reports the bytes it has read so far.
        if (i >= bytes.size()) return {false, 0, taken};
        const unsigned char b = byte_at(bytes, i);
        const unsigned char lo = k == 0 ? low : 0x80;
        const unsigned char hi = k == 0 ? high : 0xBF;
        if (b < lo || b > hi) return {false, 0, taken};
        // Example: E2 82 AC gives 0x2, then (0x2 << 6) | 0x02 = 0x82, then (0x82 << 6) | 0x2C =
        // 0x20AC.
        value = (value << 6) | (b & 0x3Fu);
        ++taken;
    }
    return {true, value, taken};
}

bool is_continuation(unsigned char b) { return (b & 0xC0u) == 0x80u; }

}  // namespace

bool is_white_space(char32_t c) {
    switch (c) {
        case 0x09: case 0x0A: case 0x0B: case 0x0C: case 0x0D: case 0x20:
        case 0x85: case 0xA0: case 0x1680:
        case 0x2028: case 0x2029: case 0x202F: case 0x205F: case 0x3000:
            return true;
        default:
            return c >= 0x2000 && c <= 0x200A;
    }
}

std::string_view trim_leading_white_space(std::string_view text) {
    std::size_t begin = 0;
    while (begin < text.size()) {
        const Decoded d = decode_at(text, begin);
        // An invalid sequence ends trimming, so leading bytes that are not valid UTF-8 are kept.
        if (!d.valid || !is_white_space(d.code_point)) break;
        begin += d.length;
    }
    return text.substr(begin);
}

std::string_view trim_white_space(std::string_view text) {
    text = trim_leading_white_space(text);
    std::size_t end = text.size();
    while (end > 0) {
        // Step back to the lead byte of the last sequence (at most four bytes).
        std::size_t start = end - 1;
        while (start > 0 && end - start < 4 && is_continuation(byte_at(text, start))) --start;
        const Decoded d = decode_at(text, start);
        // The decoded sequence must end exactly at `end`. A stray continuation byte or a truncated
        // sequence at the tail therefore stops trimming.
        if (!d.valid || start + d.length != end || !is_white_space(d.code_point)) break;
        end = start;
    }
    return text.substr(0, end);
}

bool is_valid_utf8(std::string_view bytes) {
    std::size_t pos = 0;
    while (pos < bytes.size()) {
        const Decoded d = decode_at(bytes, pos);
        if (!d.valid) return false;
        pos += d.length;
    }
    return true;
}

std::optional<std::u32string> decode_utf8(std::string_view bytes) {
    std::u32string out;
    // Each code point takes at least one byte, so the byte count bounds the output size.
    out.reserve(bytes.size());
    std::size_t pos = 0;
    while (pos < bytes.size()) {
        const Decoded d = decode_at(bytes, pos);
        if (!d.valid) return std::nullopt;
        out.push_back(d.code_point);
        pos += d.length;
    }
    return out;
}

void append_utf8(std::string& out, char32_t c) {
    // Surrogates and values beyond U+10FFFF have no UTF-8 form.
    if ((c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) c = REPLACEMENT;
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0u | (c >> 6)));
        out.push_back(static_cast<char>(0x80u | (c & 0x3Fu)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0u | (c >> 12)));
        out.push_back(static_cast<char>(0x80u | ((c >> 6) & 0x3Fu)));
        out.push_back(static_cast<char>(0x80u | (c & 0x3Fu)));
    } else {
        // c is at most 0x10FFFF here, so c >> 18 is at most 4 and the lead byte at most 0xF4.
        out.push_back(static_cast<char>(0xF0u | (c >> 18)));
        out.push_back(static_cast<char>(0x80u | ((c >> 12) & 0x3Fu)));
        out.push_back(static_cast<char>(0x80u | ((c >> 6) & 0x3Fu)));
        out.push_back(static_cast<char>(0x80u | (c & 0x3Fu)));
    }
}

std::string encode_utf8(std::u32string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char32_t c : text) append_utf8(out, c);
    return out;
}

std::string to_valid_utf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    std::size_t pos = 0;
    while (pos < bytes.size()) {
        const Decoded d = decode_at(bytes, pos);
        if (d.valid) {
            out.append(bytes.substr(pos, d.length));
        } else {
            append_utf8(out, REPLACEMENT);
        }
        // For an invalid sequence this skips only its maximal subpart. F0 9F 41 becomes U+FFFD
        // followed by "A".
        pos += d.length;
    }
    return out;
}

std::size_t count_code_points(std::string_view valid_utf8) {
    std::size_t count = 0;
    for (const char c : valid_utf8) {
        if (!is_continuation(static_cast<unsigned char>(c))) ++count;
    }
    return count;
}

std::string_view cut_code_points(std::string_view valid_utf8, std::size_t n) {
    std::size_t seen = 0;
    for (std::size_t i = 0; i < valid_utf8.size(); ++i) {
        if (!is_continuation(byte_at(valid_utf8, i))) {
            // Example: "aé" (61 C3 A9) with n = 1. At i = 0, seen becomes 1. At i = 1, a lead byte
            // is found with seen == 1, so "a" is returned. When n is at least the count, the whole
            // text is returned.
            if (seen == n) return valid_utf8.substr(0, i);
            ++seen;
        }
    }
    return valid_utf8;
}

bool is_control(char32_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }

bool has_control(std::string_view valid_utf8) {
    std::size_t pos = 0;
    while (pos < valid_utf8.size()) {
        const Decoded d = decode_at(valid_utf8, pos);
        // Invalid sequences are skipped, not reported as control characters.
        if (d.valid && is_control(d.code_point)) return true;
        pos += d.length;
    }
    return false;
}

bool equals_ascii_ignoring_case(std::string_view a, std::string_view b) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    // The four-iterator std::equal returns false when the lengths differ.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [&](char x, char y) { return lower(x) == lower(y); });
}

}  // namespace vorn::core
