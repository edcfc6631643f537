// Domain to ASCII: UTS 46 ToASCII with CheckHyphens off, CheckBidi and
// CheckJoiners on, non-transitional processing, and the STD3 rules and DNS
// lengths only when strict.
//
// ASCII labels are handled here (lower-cased; "xn--" labels decoded and
// checked); labels with other code points go to unicode_label_to_ascii, and
// the "xn--" labels their mapping gives are checked the same way.

#include "core/url.h"
#include "core/url_internal.h"

namespace vorn::core {
namespace {

using url_detail::unicode_label_to_ascii;

constexpr std::size_t max_label_octets = 63;

bool is_label_separator(char32_t c) { return c == '.' || c == 0x3002 || c == 0xFF0E || c == 0xFF61; }

// The non-ASCII code points that only the STD3 rules disallow (the ASCII
// ones show in the result).
bool has_std3_disallowed(std::u32string_view label) {
    for (char32_t c : label) {
        if (c == 0x2260 || c == 0x226E || c == 0x226F) return true;
    }
    return false;
}

bool is_ascii(std::string_view s) {
    for (char c : s) {
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    }
    return true;
}

// An "xn--" label in lower case: valid when it decodes to a non-ASCII label
// that does not itself begin with "xn--" and converts back to exactly this
// label. libidn2 cannot produce an ASCII form longer than 63 octets, so a
// longer one cannot round-trip.
bool is_valid_ace_label(std::string_view label, bool be_strict) {
    if (label.size() > max_label_octets) return false;
    const auto decoded = url_detail::punycode_decode(label.substr(4));
    if (!decoded || decoded->empty()) return false;
    bool all_ascii = true;
    for (char32_t c : *decoded) all_ascii = all_ascii && c < 0x80;
    if (all_ascii) return false;
    if (decoded->starts_with(U"xn--")) return false;
    if (be_strict && has_std3_disallowed(*decoded)) return false;
    const auto again = unicode_label_to_ascii(*decoded);
    return again && *again == label;
}

// The ASCII label lower-cased, or nullopt for an invalid "xn--" label.
std::optional<std::string> ascii_label(std::string label, bool be_strict) {
    for (char& c : label) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 0x20);
    }
    if (label.starts_with("xn--") && !is_valid_ace_label(label, be_strict)) return std::nullopt;
    return label;
}

// UTS 46 checks the "xn--" labels after the mapping. A label with other
// code points may map to one ("ｘｎ--…", or "Ⅻ" becoming "xii" after an
// "xn--"), which libidn2 passes through as it is: such a label, and the
// encoding of a mapped label that begins with "xn--", must be valid "xn--"
// labels as if they had been typed.
bool mapped_labels_valid(std::string_view converted, bool be_strict) {
    std::size_t start = 0;
    while (start <= converted.size()) {
        std::size_t end = converted.find('.', start);
        if (end == std::string_view::npos) end = converted.size();
        const std::string_view label = converted.substr(start, end - start);
        if (label.starts_with("xn--") && !is_valid_ace_label(label, be_strict)) return false;
        start = end + 1;
    }
    return true;
}

// UseSTD3ASCIIRules and VerifyDnsLength on the result: letters, digits and
// hyphens only; 1 to 63 octets a label, at most 253 in all (a final dot for
// the root aside).
bool verify_strict(std::string_view domain) {
    if (domain.ends_with('.')) domain.remove_suffix(1);
    if (domain.empty() || domain.size() > 253) return false;
    std::size_t start = 0;
    while (start <= domain.size()) {
        std::size_t end = domain.find('.', start);
        if (end == std::string_view::npos) end = domain.size();
        const std::string_view label = domain.substr(start, end - start);
        if (label.empty() || label.size() > max_label_octets) return false;
        for (char c : label) {
            if (!url_detail::is_ascii_alphanumeric(static_cast<unsigned char>(c)) && c != '-') return false;
        }
        start = end + 1;
    }
    return true;
}

}  // namespace

std::optional<std::string> domain_to_ascii(std::string_view domain, bool be_strict) {
    std::string result;
    if (is_ascii(domain)) {
        result.assign(domain);
        for (char& c : result) {
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 0x20);
        }
        // Without an "xn--" label there is nothing more to do.
        const bool plain = result.find("xn--") == std::string::npos;
        if (!plain) result.clear();
        std::size_t start = plain ? domain.size() + 1 : 0;
        while (start <= domain.size()) {
            std::size_t end = domain.find('.', start);
            if (end == std::string_view::npos) end = domain.size();
            const auto label = ascii_label(std::string(domain.substr(start, end - start)), be_strict);
            if (!label) return std::nullopt;
            if (start > 0) result.push_back('.');
            result += *label;
            start = end + 1;
        }
    } else {
        const std::u32string code_points = url_detail::decode_utf8_lossy(domain);
        std::size_t start = 0;
        while (start <= code_points.size()) {
            std::size_t end = start;
            while (end < code_points.size() && !is_label_separator(code_points[end])) ++end;
            const std::u32string_view label = std::u32string_view(code_points).substr(start, end - start);
            bool ascii = true;
            for (char32_t c : label) ascii = ascii && c < 0x80;
            std::optional<std::string> converted;
            if (ascii) {
                converted = ascii_label(std::string(label.begin(), label.end()), be_strict);
            } else if (!(be_strict && has_std3_disallowed(label))) {
                converted = unicode_label_to_ascii(label);
                if (converted && !mapped_labels_valid(*converted, be_strict)) converted.reset();
            }
            if (!converted) return std::nullopt;
            if (start > 0) result.push_back('.');
            result += *converted;
            start = end + 1;
        }
    }
    if (be_strict && !verify_strict(result)) return std::nullopt;
    if (result.empty()) return std::nullopt;
    return result;
}

}  // namespace vorn::core
