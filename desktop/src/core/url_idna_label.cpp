// One non-ASCII domain label to ASCII by UTS 46 (non-transitional,
// CheckHyphens off, CheckBidi and CheckJoiners on, no STD3 rules), with
// libidn2 doing the mapping and the checks.
//
// libidn2 adds IDNA2008 rules to UTS 46. Where it refuses a label for such a
// reason only, the label is converted under a relaxation and then checked:
// - Hyphens at the start, the end or in the third and fourth places (its
//   hyphen rules) are replaced by a letter that is put back in the result.
// - Symbols that IDNA2008 disallows but UTS 46 allows (U+2603 SNOWMAN, emoji)
//   are mapped in libidn2's transitional mode, which checks the UTS 46 status
//   of every code point but not the IDNA2008 tables. That mode also maps the
//   deviation characters (U+00DF, U+03C2, U+200C, U+200D), so the label is
//   mapped piece by piece between them and they are kept as they are.
// - The relaxed result is checked by libidn2 once more with its hyphens and
//   IDNA2008-disallowed symbols replaced by a stand-in of the same Bidi class,
//   so that combining marks, joiners and the Bidi rules are still enforced.
// Remaining differences: a label whose ASCII form would exceed 63 octets is
// refused (libidn2's limit), and the Bidi rules hold label by label, not
// across the labels of a domain.

#include <idn2.h>

#include "core/url_internal.h"

namespace vorn::core::url_detail {
namespace {

// GREEK LOWER NUMERAL SIGN: valid in UTS 46, Bidi class ON (the class that
// counts for hyphens and symbols), and libidn2 applies no contextual rule.
constexpr char32_t stand_in = 0x0375;

bool is_hyphen_like(char32_t c) { return c == '-' || c == 0xFE63 || c == 0xFF0D; }
bool is_deviation(char32_t c) { return c == 0xDF || c == 0x3C2 || c == 0x200C || c == 0x200D; }

struct Lookup {
    int rc = IDN2_OK;
    std::string output;
};

// libidn2 never gets IDN2_USE_STD3_ASCII_RULES: with it, it drops the code
// points those rules disallow instead of refusing them. Its A-label round trip
// is off: its decoder refuses the ASCII punctuation allowed without the STD3
// rules.
Lookup idn2_lookup(std::u32string_view label, int flags) {
    std::string utf8;
    for (char32_t c : label) append_code_point(utf8, c);
    uint8_t* out = nullptr;
    Lookup result;
    result.rc = idn2_lookup_u8(reinterpret_cast<const uint8_t*>(utf8.c_str()), &out,
                               flags | IDN2_NO_ALABEL_ROUNDTRIP);
    if (result.rc == IDN2_OK && out != nullptr) result.output = reinterpret_cast<const char*>(out);
    idn2_free(out);
    return result;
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
        const bool ace = std::string_view(output).substr(start, end - start).starts_with("xn--");
        std::size_t basic_end = end;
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

// Transitional mapping of a piece without deviation characters (where it is
// the non-transitional mapping), hyphens masked when libidn2 objects to them.
std::optional<std::string> map_piece(std::u32string_view piece) {
    Lookup result = idn2_lookup(piece, IDN2_TRANSITIONAL);
    if (result.rc == IDN2_OK) return result.output;
    if (result.rc != IDN2_2HYPHEN && result.rc != IDN2_HYPHEN_STARTEND) return std::nullopt;

    std::size_t hyphens = 0;
    for (char32_t c : piece) hyphens += is_hyphen_like(c) ? 1 : 0;
    for (char placeholder = 'z'; placeholder >= 'a'; --placeholder) {
        std::u32string masked(piece);
        for (char32_t& c : masked) {
            if (is_hyphen_like(c)) c = static_cast<char32_t>(placeholder);
        }
        Lookup attempt = idn2_lookup(masked, IDN2_TRANSITIONAL);
        if (attempt.rc != IDN2_OK) return std::nullopt;
        if (auto restored = restore_hyphens(std::move(attempt.output), placeholder, hyphens)) return restored;
    }
    return std::nullopt;
}

// The mapped Unicode form of a piece: "0" goes in front so that libidn2 does
// not refuse a leading combining mark (it composes with nothing), and is taken
// off again.
std::optional<std::u32string> map_piece_to_unicode(std::u32string_view piece) {
    std::u32string prefixed = U"0";
    prefixed += piece;
    const auto ascii = map_piece(prefixed);
    if (!ascii || ascii->find('.') != std::string::npos) return std::nullopt;
    std::u32string mapped;
    if (ascii->starts_with("xn--")) {
        auto decoded = punycode_decode(std::string_view(*ascii).substr(4));
        if (!decoded) return std::nullopt;
        mapped = std::move(*decoded);
    } else {
        for (char c : *ascii) mapped.push_back(static_cast<unsigned char>(c));
    }
    if (mapped.empty() || mapped[0] != U'0') return std::nullopt;
    return mapped.substr(1);
}

// The relaxed conversion: the pieces between deviation characters mapped one
// by one, the deviation characters kept.
std::optional<std::string> map_relaxed(std::u32string_view label) {
    bool has_deviation = false;
    for (char32_t c : label) has_deviation = has_deviation || is_deviation(c);
    if (!has_deviation) return map_piece(label);

    std::u32string mapped;
    std::size_t start = 0;
    while (start <= label.size()) {
        std::size_t end = start;
        while (end < label.size() && !is_deviation(label[end])) ++end;
        if (end > start) {
            const auto piece = map_piece_to_unicode(label.substr(start, end - start));
            if (!piece) return std::nullopt;
            mapped += *piece;
        }
        if (end < label.size()) mapped.push_back(label[end]);
        start = end + 1;
    }
    const auto encoded = punycode_encode(mapped);
    if (!encoded) return std::nullopt;
    return "xn--" + *encoded;
}

// Checks a relaxed result: each of its Unicode labels, with hyphens and
// IDNA2008-disallowed code points replaced by the stand-in, must pass
// libidn2's non-transitional checks (combining marks, joiners, Bidi).
bool passes_checks(const std::string& ascii) {
    std::size_t start = 0;
    while (start <= ascii.size()) {
        std::size_t end = ascii.find('.', start);
        if (end == std::string::npos) end = ascii.size();
        const std::string_view label = std::string_view(ascii).substr(start, end - start);
        start = end + 1;
        if (!label.starts_with("xn--")) continue;
        auto probe = punycode_decode(label.substr(4));
        if (!probe) return false;
        for (std::size_t i = 0; i < probe->size(); ++i) {
            char32_t& c = (*probe)[i];
            if (c == '-') {
                c = stand_in;
            } else if (c >= 0x80 && idn2_lookup(std::u32string{U'0', c}, IDN2_NONTRANSITIONAL).rc == IDN2_DISALLOWED) {
                // The stand-in is no combining mark: check that one here.
                if (i == 0 && idn2_lookup(std::u32string(1, c), IDN2_TRANSITIONAL).rc == IDN2_LEADING_COMBINING) {
                    return false;
                }
                c = stand_in;
            }
        }
        if (idn2_lookup(*probe, IDN2_NONTRANSITIONAL).rc != IDN2_OK) return false;
    }
    return true;
}

}  // namespace

std::optional<std::string> unicode_label_to_ascii(std::u32string_view label) {
    // A NUL would end libidn2's input early; it is a forbidden host code
    // point anyway.
    for (char32_t c : label) {
        if (c == 0) return std::nullopt;
    }
    Lookup result = idn2_lookup(label, IDN2_NONTRANSITIONAL);
    if (result.rc == IDN2_OK) return result.output;
    if (result.rc != IDN2_2HYPHEN && result.rc != IDN2_HYPHEN_STARTEND && result.rc != IDN2_DISALLOWED) {
        return std::nullopt;
    }
    auto relaxed = map_relaxed(label);
    if (!relaxed || !passes_checks(*relaxed)) return std::nullopt;
    return relaxed;
}

}  // namespace vorn::core::url_detail
