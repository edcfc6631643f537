// Domain to ASCII: UTS 46 processing with CheckHyphens off, CheckBidi and
// CheckJoiners on, non-transitional, and UseSTD3ASCIIRules/VerifyDnsLength
// only when strict.
//
// libidn2 maps and validates the non-ASCII labels. It applies IDNA2008 rules
// on top of UTS 46, so where it refuses for a reason UTS 46 as the URL
// Standard runs it does not know, this file continues on its own:
// - ASCII labels never go to libidn2: they are lower-cased, and "xn--" labels
//   are decoded here and their Unicode form checked through libidn2.
// - Hyphens at the start, the end or in the third and fourth places are
//   allowed: such labels go to libidn2 with the hyphens replaced by a letter
//   that is put back in the result.
// - Symbols that IDNA2008 disallows but UTS 46 allows (U+2603 SNOWMAN, emoji)
//   are mapped in libidn2's transitional mode, which checks the UTS 46 status
//   of every code point but not the IDNA2008 tables (labels that also hold a
//   deviation character, U+00DF, U+03C2, U+200C or U+200D, are refused).
// - A result obtained this way is then checked by libidn2 once more, with its
//   hyphens and symbols replaced by a code point of the same Bidi class that
//   libidn2 accepts, so that combining marks, joiners and the Bidi rules are
//   still enforced.
// Deliberate remaining differences: a non-ASCII label whose ASCII form would
// exceed 63 octets is refused (libidn2's limit), and the Bidi rules are
// checked label by label, not across the labels of the domain.

#include <idn2.h>

#include <cstdlib>

#include "core/url.h"
#include "core/url_internal.h"

namespace vorn::core {
namespace {

using url_detail::append_code_point;

constexpr std::size_t max_label_octets = 63;

bool is_label_separator(char32_t c) { return c == '.' || c == 0x3002 || c == 0xFF0E || c == 0xFF61; }
bool is_hyphen_like(char32_t c) { return c == '-' || c == 0xFE63 || c == 0xFF0D; }
bool is_deviation(char32_t c) { return c == 0xDF || c == 0x3C2 || c == 0x200C || c == 0x200D; }

bool is_ascii(std::string_view s) {
    for (char c : s) {
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    }
    return true;
}

void ascii_lowercase(std::string& s) {
    for (char& c : s) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 0x20);
    }
}

bool starts_with_ace_prefix(std::string_view lowered_label) { return lowered_label.starts_with("xn--"); }

struct Lookup {
    int rc = IDN2_OK;
    std::string output;
};

Lookup idn2_lookup(std::u32string_view label, int flags) {
    std::string utf8;
    for (char32_t c : label) append_code_point(utf8, c);
    uint8_t* out = nullptr;
    Lookup result;
    result.rc = idn2_lookup_u8(reinterpret_cast<const uint8_t*>(utf8.c_str()), &out, flags);
    if (result.rc == IDN2_OK && out != nullptr) result.output = reinterpret_cast<const char*>(out);
    idn2_free(out);
    return result;
}

// The stand-in for hyphens and IDNA2008-disallowed symbols when libidn2
// checks a label's joiners, combining marks and Bidi rules: U+0375 is valid in
// UTS 46, has Bidi class ON (treated as hyphens and symbols are) and libidn2
// does not apply its contextual rule.
constexpr char32_t stand_in = 0x0375;

bool has_deviation(std::u32string_view label) {
    for (char32_t c : label) {
        if (is_deviation(c)) return true;
    }
    return false;
}

// libidn2 in non-transitional mode; transitional mode when an IDNA2008 rule
// (disallowed code point, or Bidi after hyphens were masked with a letter)
// refused the label and transitional processing cannot change it.
Lookup lookup_mapping(std::u32string_view label, int std3) {
    Lookup result = idn2_lookup(label, IDN2_NONTRANSITIONAL | std3);
    if ((result.rc != IDN2_DISALLOWED && result.rc != IDN2_BIDI) || has_deviation(label)) return result;
    return idn2_lookup(label, IDN2_TRANSITIONAL | std3);
}

// Puts the hyphens back: every `placeholder` among the basic code points of
// the result. Nullopt when their number is not `expected` (the placeholder
// also came out of the mapping) or when a label turned into an "xn--" one.
std::optional<std::string> restore_hyphens(std::string output, char placeholder, std::size_t expected) {
    std::size_t restored = 0;
    std::size_t start = 0;
    while (start <= output.size()) {
        std::size_t end = output.find('.', start);
        if (end == std::string::npos) end = output.size();
        std::size_t basic_end = end;
        const bool ace = std::string_view(output).substr(start, end - start).starts_with("xn--");
        if (ace) {
            const std::size_t delimiter = output.rfind('-', end - 1);
            basic_end = delimiter > start + 3 ? delimiter : start + 4;
        }
        for (std::size_t i = ace ? start + 4 : start; i < basic_end; ++i) {
            if (output[i] == placeholder) {
                output[i] = '-';
                ++restored;
            }
        }
        if (!ace && std::string_view(output).substr(start, end - start).starts_with("xn--")) {
            return std::nullopt;
        }
        start = end + 1;
    }
    if (restored != expected) return std::nullopt;
    return output;
}

// The ASCII form libidn2 gives once hyphens are masked with a letter.
std::optional<std::string> convert_masking_hyphens(std::u32string_view label, int std3) {
    std::size_t hyphens = 0;
    for (char32_t c : label) hyphens += is_hyphen_like(c) ? 1 : 0;
    for (char placeholder = 'z'; placeholder >= 'a'; --placeholder) {
        std::u32string masked(label);
        for (char32_t& c : masked) {
            if (is_hyphen_like(c)) c = static_cast<char32_t>(placeholder);
        }
        Lookup attempt = lookup_mapping(masked, std3);
        if (attempt.rc != IDN2_OK) return std::nullopt;
        if (auto restored = restore_hyphens(std::move(attempt.output), placeholder, hyphens)) return restored;
    }
    return std::nullopt;
}

// Checks an ASCII form that libidn2 produced under a relaxation: each of its
// Unicode labels, with hyphens and IDNA2008-disallowed code points replaced by
// the stand-in, must pass libidn2's non-transitional checks (combining marks,
// joiners, Bidi).
bool passes_checks(const std::string& ascii, int std3) {
    std::size_t start = 0;
    while (start <= ascii.size()) {
        std::size_t end = ascii.find('.', start);
        if (end == std::string::npos) end = ascii.size();
        const std::string_view label = std::string_view(ascii).substr(start, end - start);
        start = end + 1;
        if (!label.starts_with("xn--")) continue;
        auto probe = url_detail::punycode_decode(label.substr(4));
        if (!probe) return false;
        for (std::size_t i = 0; i < probe->size(); ++i) {
            char32_t& c = (*probe)[i];
            if (c == '-') {
                c = stand_in;
            } else if (c >= 0x80 && idn2_lookup(std::u32string{U'0', c}, IDN2_NONTRANSITIONAL).rc == IDN2_DISALLOWED) {
                if (i == 0 && idn2_lookup(std::u32string(1, c), IDN2_TRANSITIONAL).rc == IDN2_LEADING_COMBINING) {
                    return false;
                }
                c = stand_in;
            }
        }
        if (idn2_lookup(*probe, IDN2_NONTRANSITIONAL | std3).rc != IDN2_OK) return false;
    }
    return true;
}

// One label holding a non-ASCII code point (its result may be several labels
// when the mapping produces dots).
std::optional<std::string> unicode_label_to_ascii(std::u32string_view label, bool be_strict) {
    // A NUL would end libidn2's input early; it is a forbidden host code
    // point anyway.
    for (char32_t c : label) {
        if (c == 0) return std::nullopt;
    }
    const int std3 = be_strict ? IDN2_USE_STD3_ASCII_RULES : 0;
    Lookup result = idn2_lookup(label, IDN2_NONTRANSITIONAL | std3);
    if (result.rc == IDN2_OK) return result.output;

    std::optional<std::string> relaxed;
    if (result.rc == IDN2_2HYPHEN || result.rc == IDN2_HYPHEN_STARTEND) {
        relaxed = convert_masking_hyphens(label, std3);
    } else if (result.rc == IDN2_DISALLOWED && !has_deviation(label)) {
        Lookup transitional = idn2_lookup(label, IDN2_TRANSITIONAL | std3);
        if (transitional.rc == IDN2_OK) relaxed = std::move(transitional.output);
    }
    if (!relaxed || !passes_checks(*relaxed, std3)) return std::nullopt;
    return relaxed;
}

// An "xn--" label in lower case: valid when it decodes to a non-ASCII label
// that converts back to exactly this label.
bool is_valid_ace_label(std::string_view label, bool be_strict) {
    if (label.size() > max_label_octets) return false;
    const auto decoded = url_detail::punycode_decode(label.substr(4));
    if (!decoded || decoded->empty()) return false;
    bool all_ascii = true;
    for (char32_t c : *decoded) all_ascii = all_ascii && c < 0x80;
    if (all_ascii) return false;
    const auto again = unicode_label_to_ascii(*decoded, be_strict);
    return again && *again == label;
}

bool verify_strict(std::string_view domain) {
    std::string_view rest = domain;
    if (rest.ends_with('.')) rest.remove_suffix(1);
    if (rest.empty() || rest.size() > 253) return false;
    std::size_t start = 0;
    while (start <= rest.size()) {
        std::size_t end = rest.find('.', start);
        if (end == std::string_view::npos) end = rest.size();
        const std::string_view label = rest.substr(start, end - start);
        if (label.empty() || label.size() > max_label_octets) return false;
        for (char c : label) {
            if (!(url_detail::is_ascii_alphanumeric(static_cast<unsigned char>(c)) || c == '-')) return false;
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
        ascii_lowercase(result);
        if (result.find("xn--") != std::string::npos) {
            std::size_t start = 0;
            while (start <= result.size()) {
                std::size_t end = result.find('.', start);
                if (end == std::string::npos) end = result.size();
                const std::string_view label = std::string_view(result).substr(start, end - start);
                if (starts_with_ace_prefix(label) && !is_valid_ace_label(label, be_strict)) {
                    return std::nullopt;
                }
                start = end + 1;
            }
        }
    } else {
        const std::u32string code_points = url_detail::decode_utf8_lossy(domain);
        std::size_t start = 0;
        while (start <= code_points.size()) {
            std::size_t end = start;
            while (end < code_points.size() && !is_label_separator(code_points[end])) ++end;
            const std::u32string_view label = std::u32string_view(code_points).substr(start, end - start);
            if (start > 0) result.push_back('.');

            bool ascii_label = true;
            for (char32_t c : label) ascii_label = ascii_label && c < 0x80;
            if (ascii_label) {
                std::string lowered;
                for (char32_t c : label) lowered.push_back(static_cast<char>(url_detail::ascii_lower(c)));
                if (starts_with_ace_prefix(lowered) && !is_valid_ace_label(lowered, be_strict)) {
                    return std::nullopt;
                }
                result += lowered;
            } else {
                const auto converted = unicode_label_to_ascii(label, be_strict);
                if (!converted) return std::nullopt;
                result += *converted;
            }
            start = end + 1;
        }
    }
    if (be_strict && !verify_strict(result)) return std::nullopt;
    if (result.empty()) return std::nullopt;
    return result;
}

}  // namespace vorn::core
