// IPv6 hosts: the parser (with "::" compression and a trailing dotted IPv4
// part) and the serialisation (lower-case hex, longest zero run compressed).

#include <array>

#include "core/url_internal.h"

namespace vorn::core::url_detail {
namespace {

using Address = std::array<std::uint16_t, 8>;

// https://url.spec.whatwg.org/#concept-ipv6-parser
std::optional<Address> parse_ipv6(std::u32string_view input) {
    Address address{};
    std::size_t piece_index = 0;
    std::optional<std::size_t> compress;
    std::size_t pointer = 0;
    const auto at = [&](std::size_t i) -> char32_t { return i < input.size() ? input[i] : 0xFFFFFFFF; };
    constexpr char32_t eof = 0xFFFFFFFF;

    // A leading colon must be the first of a "::". For "::1", piece_index and compress both become
    // 1, the 1 is stored in address[1], and the compression step below moves it to address[7].
    if (at(pointer) == ':') {
        if (at(pointer + 1) != ':') return std::nullopt;
        pointer += 2;
        ++piece_index;
        compress = piece_index;
    }
    while (at(pointer) != eof) {
        // Nine or more pieces fail here: a code point is left after the eighth piece.
        if (piece_index == 8) return std::nullopt;
        // Reached only as the second colon of a "::" in the middle, because the first colon was
        // consumed below. A second "::" fails.
        if (at(pointer) == ':') {
            if (compress) return std::nullopt;
            ++pointer;
            ++piece_index;
            compress = piece_index;
            continue;
        }
        unsigned value = 0;
        std::size_t length = 0;
        // At most four hex digits are read. A fifth leaves the pointer on a hex digit, which fails
        // at the check below.
        while (length < 4 && is_ascii_hex_digit(at(pointer))) {
            value = value * 16 + static_cast<unsigned>(hex_value(at(pointer)));
            ++pointer;
            ++length;
        }
        // A dotted IPv4 tail. The pointer rewinds over the digits read as hex, and piece_index
        // must be 6 or less so two pieces remain for the four numbers.
        if (at(pointer) == '.') {
            if (length == 0) return std::nullopt;
            pointer -= length;
            if (piece_index > 6) return std::nullopt;
            int numbers_seen = 0;
            while (at(pointer) != eof) {
                std::optional<unsigned> ipv4_piece;
                if (numbers_seen > 0) {
                    if (at(pointer) == '.' && numbers_seen < 4) {
                        ++pointer;
                    } else {
                        return std::nullopt;
                    }
                }
                if (!is_ascii_digit(at(pointer))) return std::nullopt;
                while (is_ascii_digit(at(pointer))) {
                    const unsigned number = at(pointer) - '0';
                    if (!ipv4_piece) {
                        ipv4_piece = number;
                    } else if (*ipv4_piece == 0) {
                        return std::nullopt;
                    } else {
                        ipv4_piece = *ipv4_piece * 10 + number;
                    }
                    if (*ipv4_piece > 255) return std::nullopt;
                    ++pointer;
                }
                address[piece_index] =
                    static_cast<std::uint16_t>(address[piece_index] * 0x100 + *ipv4_piece);
                ++numbers_seen;
                if (numbers_seen == 2 || numbers_seen == 4) ++piece_index;
            }
            if (numbers_seen != 4) return std::nullopt;
            break;
        }
        if (at(pointer) == ':') {
            ++pointer;
            // A single trailing colon, as in "1::2:", fails.
            if (at(pointer) == eof) return std::nullopt;
        } else if (at(pointer) != eof) {
            return std::nullopt;
        }
        address[piece_index] = static_cast<std::uint16_t>(value);
        ++piece_index;
    }
    // The pieces after the compression point are swapped to the end of the address, and the zeros
    // between them fill the gap.
    if (compress) {
        std::size_t swaps = piece_index - *compress;
        piece_index = 7;
        while (piece_index != 0 && swaps > 0) {
            std::swap(address[piece_index], address[*compress + swaps - 1]);
            --piece_index;
            --swaps;
        }
    } else if (piece_index != 8) {
        return std::nullopt;
    }
    return address;
}

// https://url.spec.whatwg.org/#concept-ipv6-serializer
// NOTE: With the brackets that the host serializer puts around it.
std::string serialize_ipv6(const Address& address) {
    // The first of the longest runs of two or more zero values is compressed.
    std::size_t best_start = 8;
    // Starting at 1 means only runs of two or more zeros win, and the strict comparison keeps the
    // first of equal runs. A best_start of 8 means nothing is compressed.
    std::size_t best_length = 1;
    for (std::size_t i = 0; i < 8;) {
        if (address[i] != 0) {
            ++i;
            continue;
        }
        std::size_t j = i;
        while (j < 8 && address[j] == 0) ++j;
        if (j - i > best_length) {
            best_start = i;
            best_length = j - i;
        }
        i = j;
    }

    static constexpr char hex[] = "0123456789abcdef";
    std::string out = "[";
    bool ignore0 = false;
    for (std::size_t i = 0; i < 8; ++i) {
        // Skips the zeros of the compressed run until the first non-zero piece.
        if (ignore0 && address[i] == 0) continue;
        ignore0 = false;
        if (i == best_start) {
            // Only a run at the start needs two colons, since every earlier piece already ended
            // with one. For example, [1,0,0,0,0,0,0,0] gives "[1::]".
            out += i == 0 ? "::" : ":";
            ignore0 = true;
            continue;
        }
        const unsigned piece = address[i];
        bool started = false;
        // Leading zero nibbles are dropped, but the last nibble is always written, so a zero piece
        // prints as "0".
        for (int shift = 12; shift >= 0; shift -= 4) {
            const unsigned nibble = (piece >> shift) & 0xF;
            if (nibble != 0 || started || shift == 0) {
                out.push_back(hex[nibble]);
                started = true;
            }
        }
        if (i != 7) out.push_back(':');
    }
    out.push_back(']');
    return out;
}

}  // namespace

std::optional<std::string> parse_ipv6_serialized(std::u32string_view input) {
    const auto address = parse_ipv6(input);
    if (!address) return std::nullopt;
    return serialize_ipv6(*address);
}

}  // namespace vorn::core::url_detail
