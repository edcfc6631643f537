// IPv4 hosts: the "ends in a number" test, the IPv4 parser (decimal, octal
// and hexadecimal parts, one to four of them) and the dotted serialisation.

#include <vector>

#include "core/url_internal.h"

namespace vorn::core::url_detail {
namespace {

// Values above this are all equally out of range; saturating keeps the
// arithmetic exact below it and overflow-free above it.
constexpr std::uint64_t saturated = std::uint64_t{1} << 40;

// https://url.spec.whatwg.org/#ipv4-number-parser
// NOTE: Without the flag that only marks a validation error.
std::optional<std::uint64_t> parse_ipv4_number(std::string_view input) {
    if (input.empty()) return std::nullopt;
    std::uint64_t radix = 10;
    if (input.size() >= 2 && input[0] == '0' && (input[1] == 'x' || input[1] == 'X')) {
        input.remove_prefix(2);
        radix = 16;
    } else if (input.size() >= 2 && input[0] == '0') {
        input.remove_prefix(1);
        radix = 8;
    }
    std::uint64_t value = 0;
    for (char c : input) {
        int digit = hex_value(static_cast<unsigned char>(c));
        if (digit < 0 || static_cast<std::uint64_t>(digit) >= radix) return std::nullopt;
        value = value * radix + static_cast<std::uint64_t>(digit);
        if (value > saturated) value = saturated;
    }
    return value;
}

// Strictly splits on U+002E (.): empty parts are kept.
std::vector<std::string_view> split_on_dots(std::string_view input) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    while (true) {
        const std::size_t dot = input.find('.', start);
        if (dot == std::string_view::npos) {
            parts.push_back(input.substr(start));
            return parts;
        }
        parts.push_back(input.substr(start, dot - start));
        start = dot + 1;
    }
}

}  // namespace

// https://url.spec.whatwg.org/#ends-in-a-number-checker
bool ends_in_number(std::string_view ascii_domain) {
    std::vector<std::string_view> parts = split_on_dots(ascii_domain);
    if (parts.back().empty()) {
        if (parts.size() == 1) return false;
        parts.pop_back();
    }
    const std::string_view last = parts.back();
    if (!last.empty()) {
        bool all_digits = true;
        for (char c : last) all_digits = all_digits && is_ascii_digit(static_cast<unsigned char>(c));
        if (all_digits) return true;
    }
    return parse_ipv4_number(last).has_value();
}

// https://url.spec.whatwg.org/#concept-ipv4-parser
// NOTE: The validation errors that do not return failure are not reported.
std::optional<std::uint32_t> parse_ipv4(std::string_view input) {
    std::vector<std::string_view> parts = split_on_dots(input);
    if (parts.back().empty() && parts.size() > 1) parts.pop_back();
    if (parts.size() > 4) return std::nullopt;

    std::vector<std::uint64_t> numbers;
    numbers.reserve(parts.size());
    for (std::string_view part : parts) {
        const auto number = parse_ipv4_number(part);
        if (!number) return std::nullopt;
        numbers.push_back(*number);
    }
    for (std::size_t i = 0; i + 1 < numbers.size(); ++i) {
        if (numbers[i] > 255) return std::nullopt;
    }
    const std::uint64_t limit = std::uint64_t{1} << (8 * (5 - numbers.size()));
    if (numbers.back() >= limit) return std::nullopt;

    std::uint64_t address = numbers.back();
    for (std::size_t i = 0; i + 1 < numbers.size(); ++i) {
        address += numbers[i] << (8 * (3 - i));
    }
    return static_cast<std::uint32_t>(address);
}

// https://url.spec.whatwg.org/#concept-ipv4-serializer
std::string serialize_ipv4(std::uint32_t address) {
    std::string out;
    for (int shift = 24; shift >= 0; shift -= 8) {
        out += std::to_string((address >> shift) & 0xFF);
        if (shift > 0) out.push_back('.');
    }
    return out;
}

}  // namespace vorn::core::url_detail
