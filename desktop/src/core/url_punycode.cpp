// Punycode: the encoding of Unicode labels as "xn--" labels.

#include <limits>

#include "core/url_internal.h"

namespace vorn::core::url_detail {
namespace {

// The bootstring parameters shared by punycode_decode and punycode_encode; both must use the same
// values, or a label encoded by one side would decode to different code points on the other.
constexpr std::uint32_t base = 36;
constexpr std::uint32_t t_min = 1;
constexpr std::uint32_t t_max = 26;
constexpr std::uint32_t skew = 38;
constexpr std::uint32_t damp = 700;
constexpr std::uint32_t initial_bias = 72;
constexpr std::uint32_t initial_n = 0x80;
constexpr std::uint32_t max_value = std::numeric_limits<std::uint32_t>::max();

// Rescales the bias after each insertion. It divides delta by damp after the first insertion and
// by 2 after later ones, adds room for the longer output, then divides by 35 until delta is at
// most 455, adding 36 to k each time. Example: adapt(1000, 1, true) gives 1000/700 = 1, then 1 +
// 1/1 = 2, so k stays 0 and the result is 0 + 36*2/(2+38) = 1.
std::uint32_t adapt(std::uint32_t delta, std::uint32_t num_points, bool first_time) {
    delta = first_time ? delta / damp : delta / 2;
    delta += delta / num_points;
    std::uint32_t k = 0;
    while (delta > ((base - t_min) * t_max) / 2) {
        delta /= base - t_min;
        k += base;
    }
    return k + (base - t_min + 1) * delta / (delta + skew);
}

// Digit value of a basic code point (case-insensitive), or base when invalid.
std::uint32_t digit_value(char c) {
    // The ten decimal digits come after the 26 letters, so '0' is 26 and '5' is 31.
    if (c >= '0' && c <= '9') return static_cast<std::uint32_t>(c - '0') + 26;
    if (c >= 'a' && c <= 'z') return static_cast<std::uint32_t>(c - 'a');
    if (c >= 'A' && c <= 'Z') return static_cast<std::uint32_t>(c - 'A');
    return base;
}

// The inverse of digit_value, always in lower case; d must be below 36, so 31 gives '5'.
char digit_char(std::uint32_t d) {
    return static_cast<char>(d < 26 ? 'a' + d : '0' + (d - 26));
}

// Clamps k - bias to the range 1 to 26. With bias 72, k = 36 gives 1, k = 80 gives 8 and k = 108
// gives 26.
std::uint32_t threshold(std::uint32_t k, std::uint32_t bias) {
    if (k <= bias) return t_min;
    if (k >= bias + t_max) return t_max;
    return k - bias;
}

}  // namespace

// Copies the basic code points that stand before the last '-'. Each later group of digits is one
// variable-length integer, which moves the state (n, i) forward to the next code point and the
// position where it goes. Every step that could overflow 32 bits returns nullopt.
std::optional<std::u32string> punycode_decode(std::string_view input) {
    std::u32string output;
    const std::size_t delimiter = input.rfind('-');
    std::size_t in = 0;
    // A delimiter at the very start has no basic code points before it and
    // counts as a digit (which is invalid).
    if (delimiter != std::string_view::npos && delimiter > 0) {
        for (std::size_t j = 0; j < delimiter; ++j) {
            const auto c = static_cast<unsigned char>(input[j]);
            // The basic part may hold only ASCII; any higher byte makes the label invalid.
            if (c >= 0x80) return std::nullopt;
            output.push_back(c);
        }
        in = delimiter + 1;
    }

    std::uint32_t n = initial_n;
    std::uint32_t bias = initial_bias;
    std::uint32_t i = 0;
    while (in < input.size()) {
        const std::uint32_t old_i = i;
        std::uint32_t w = 1;
        // Reads digits until one falls below its threshold; each digit's weight w is the previous
        // weight times (36 - t).
        for (std::uint32_t k = base;; k += base) {
            if (in >= input.size()) return std::nullopt;
            const std::uint32_t digit = digit_value(input[in++]);
            if (digit >= base) return std::nullopt;
            // Fails if digit * w would not fit in what is left of 32 bits above i.
            if (digit > (max_value - i) / w) return std::nullopt;
            i += digit * w;
            const std::uint32_t t = threshold(k, bias);
            if (digit < t) break;
            if (w > max_value / (base - t)) return std::nullopt;
            w *= base - t;
        }
        // The length counts the code point about to be inserted, so i can point one past the
        // current end.
        const auto length = static_cast<std::uint32_t>(output.size() + 1);
        bias = adapt(i - old_i, length, old_i == 0);
        if (i / length > max_value - n) return std::nullopt;
        // The quotient moves the code point n forward and the remainder is the insert position.
        // Example: i = 5 with 2 code points in the output gives length 3, so n rises by 1 and the
        // position is 2.
        n += i / length;
        i %= length;
        // Rejects values above U+10FFFF and surrogates. It also rejects any value below 0x80,
        // since basic code points may only come from the part before the delimiter.
        if (n > 0x10FFFF || (n >= 0xD800 && n <= 0xDFFF) || n < 0x80) return std::nullopt;
        output.insert(output.begin() + i, static_cast<char32_t>(n));
        ++i;
    }
    return output;
}

// Writes every basic code point first, and a '-' only when there is at least one. Each later pass
// finds the smallest unhandled code point m, adds (m - n) times (handled + 1) to delta, and emits
// delta once for each occurrence of m, in input order.
std::optional<std::string> punycode_encode(std::u32string_view input) {
    std::string output;
    std::uint32_t basic_count = 0;
    for (char32_t c : input) {
        if (c < 0x80) {
            output.push_back(static_cast<char>(c));
            ++basic_count;
        }
    }
    std::uint32_t handled = basic_count;
    if (basic_count > 0) output.push_back('-');

    std::uint32_t n = initial_n;
    std::uint32_t delta = 0;
    std::uint32_t bias = initial_bias;
    const auto length = static_cast<std::uint32_t>(input.size());
    while (handled < length) {
        std::uint32_t m = max_value;
        for (char32_t c : input) {
            if (c >= n && c < m) m = c;
        }
        if (m - n > (max_value - delta) / (handled + 1)) return std::nullopt;
        delta += (m - n) * (handled + 1);
        n = m;
        for (char32_t c : input) {
            // Every code point below n already stands in the output ahead of the next insertion,
            // so it adds one to the distance; a wrap to zero means overflow.
            if (c < n) {
                if (++delta == 0) return std::nullopt;
            }
            if (c == n) {
                // Writes q as a variable-length integer: digits at or above the threshold continue
                // it, and the final digit below the threshold ends it.
                std::uint32_t q = delta;
                for (std::uint32_t k = base;; k += base) {
                    const std::uint32_t t = threshold(k, bias);
                    if (q < t) break;
                    output.push_back(digit_char(t + (q - t) % (base - t)));
                    q = (q - t) / (base - t);
                }
                output.push_back(digit_char(q));
                // The first flag is true only for the first non-basic code point, matching the
                // decoder's old_i == 0.
                bias = adapt(delta, handled + 1, handled == basic_count);
                delta = 0;
                ++handled;
            }
        }
        // Moves past the last occurrence of n, matching the decoder's ++i.
        ++delta;
        ++n;
    }
    return output;
}

}  // namespace vorn::core::url_detail
