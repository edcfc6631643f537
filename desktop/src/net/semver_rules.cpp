/*
 * Parses, orders and prints semantic versions. parse_semver peels the text from the right:
 * everything after the first '+' becomes build metadata, then everything after the first '-' of
 * the remainder becomes the pre-release, and exactly three dot-separated numbers must remain.
 * compare_semver compares the three numbers, then the pre-release, then the build metadata,
 * sending both identifier lists through compare_identifiers. semver_text writes the fields back in
 * the layout parse_semver reads.
 */
#include "net/semver_rules.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <vector>

namespace vorn::net {

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

bool is_identifier_char(char c) {
    return is_digit(c) || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '-';
}

bool all_digits(std::string_view text) { return std::all_of(text.begin(), text.end(), is_digit); }

// Always yields at least one part: "" gives one empty part and "a..b" gives "a", "", "b". The
// callers reject those empty parts as numbers or identifiers.
std::vector<std::string_view> split(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    for (;;) {
        const std::size_t at = text.find(separator);
        parts.push_back(text.substr(0, at));
        if (at == std::string_view::npos) return parts;
        text.remove_prefix(at + 1);
    }
}

// A number of the version core: digits only, no leading zero, fits 64 bits.
std::optional<std::uint64_t> read_number(std::string_view text) {
    if (text.empty() || !all_digits(text) || (text.size() > 1 && text[0] == '0')) return std::nullopt;
    std::uint64_t value = 0;
    for (char c : text) {
        const auto digit = static_cast<std::uint64_t>(c - '0');
        // Checks for overflow before multiplying. With value 1844674407370955161, digit 5 passes
        // and ends at UINT64_MAX, but digit 6 fails because (UINT64_MAX - 6) / 10 is
        // 1844674407370955160.
        if (value > (UINT64_MAX - digit) / 10) return std::nullopt;
        value = value * 10 + digit;
    }
    return value;
}

// Dot-separated identifiers; `numeric_rule`: numeric ones carry no leading zero.
bool valid_identifiers(std::string_view text, bool numeric_rule) {
    for (std::string_view identifier : split(text, '.')) {
        if (identifier.empty() || !std::all_of(identifier.begin(), identifier.end(), is_identifier_char)) return false;
        // Only with numeric_rule is "01" refused; "0" and "0a" pass, and build metadata accepts
        // "01".
        if (numeric_rule && identifier.size() > 1 && identifier[0] == '0' && all_digits(identifier)) return false;
    }
    return true;
}

std::string_view strip_leading_zeros(std::string_view digits) {
    const std::size_t first = digits.find_first_not_of('0');
    // An all-zero run becomes empty, so "000" and "0" count as the same value until the text
    // tie-break below.
    return first == std::string_view::npos ? std::string_view() : digits.substr(first);
}

core::Failure invalid(std::string_view text, std::string_view reason) {
    return core::fail("invalid semantic version `" + std::string(text) + "`: " + std::string(reason));
}

// Identifier lists ordered as pre-release identifiers: numeric ones by value
// and below alphanumeric ones, alphanumeric ones in ASCII order, and a
// shorter list below a longer one that it begins. Numbers equal in value but
// written with other leading zeros (possible in build metadata only) are
// then ordered by their text, so that only equal lists compare equal.
std::strong_ordering compare_identifiers(std::string_view a, std::string_view b) {
    const std::vector<std::string_view> left = split(a, '.');
    const std::vector<std::string_view> right = split(b, '.');
    for (std::size_t i = 0; i < left.size() && i < right.size(); ++i) {
        const bool left_numeric = all_digits(left[i]);
        const bool right_numeric = all_digits(right[i]);
        // A numeric identifier ranks below an alphanumeric one: "1" is below "alpha".
        if (left_numeric != right_numeric) {
            return left_numeric ? std::strong_ordering::less : std::strong_ordering::greater;
        }
        if (left_numeric) {
            const std::string_view x = strip_leading_zeros(left[i]);
            const std::string_view y = strip_leading_zeros(right[i]);
            // Once leading zeros are stripped, a longer digit run is a larger number, and runs of
            // equal length compare as text. So "9" is below "10" by size and "12" below "13" by
            // text, with no conversion and no limit on length.
            if (auto order = x.size() <=> y.size(); order != 0) return order;
            if (auto order = x <=> y; order != 0) return order;
        }
        // Decides alphanumeric identifiers, and numeric ones equal in value by their raw text:
        // build "01" ranks below "1" because '0' is below '1'.
        if (auto order = left[i] <=> right[i]; order != 0) return order;
    }
    // When every shared identifier is equal, the shorter list ranks below: "alpha" is below
    // "alpha.1".
    return left.size() <=> right.size();
}

}  // namespace

core::Result<core::SemanticVersion> parse_semver(std::string_view text) {
    std::string_view rest = text;
    core::SemanticVersion version;
    // The '+' is split off first because build metadata may hold '-'. So "1.0.0+b-1" has build
    // "b-1" and no pre-release.
    if (const std::size_t plus = rest.find('+'); plus != std::string_view::npos) {
        version.build = std::string(rest.substr(plus + 1));
        rest = rest.substr(0, plus);
        if (!valid_identifiers(version.build, false)) return invalid(text, "malformed build metadata");
    }
    // The first '-' starts the pre-release and later dashes belong to it: "1.0.0-rc-1" has
    // pre-release "rc-1". A trailing '-' leaves an empty identifier, which is refused.
    if (const std::size_t dash = rest.find('-'); dash != std::string_view::npos) {
        version.pre_release = std::string(rest.substr(dash + 1));
        rest = rest.substr(0, dash);
        if (!valid_identifiers(version.pre_release, true)) return invalid(text, "malformed pre-release");
    }
    const std::vector<std::string_view> numbers = split(rest, '.');
    if (numbers.size() != 3) return invalid(text, "expected three numbers separated by dots");
    std::uint64_t* const fields[] = {&version.major, &version.minor, &version.patch};
    for (std::size_t i = 0; i < 3; ++i) {
        const std::optional<std::uint64_t> number = read_number(numbers[i]);
        if (!number) return invalid(text, "each of the three numbers must be digits without a leading zero");
        *fields[i] = *number;
    }
    return version;
}

core::Result<core::SemanticVersion> parse_version_text(std::string_view text) {
    const std::size_t start = text.find_first_not_of('v');
    // "vv1.2.3" reads as 1.2.3. An empty or all-"v" text is parsed as empty and fails the
    // three-number rule.
    return parse_semver(start == std::string_view::npos ? std::string_view() : text.substr(start));
}

std::strong_ordering compare_semver(const core::SemanticVersion& a, const core::SemanticVersion& b) {
    if (auto order = a.major <=> b.major; order != 0) return order;
    if (auto order = a.minor <=> b.minor; order != 0) return order;
    if (auto order = a.patch <=> b.patch; order != 0) return order;
    // A pre-release ranks below the same version without one.
    if (a.pre_release.empty() != b.pre_release.empty()) {
        return a.pre_release.empty() ? std::strong_ordering::greater : std::strong_ordering::less;
    }
    if (!a.pre_release.empty()) {
        if (auto order = compare_identifiers(a.pre_release, b.pre_release); order != 0) return order;
    }
    // Going past precedence means only identical versions compare equal: 1.0.0 ranks below
    // 1.0.0+b.
    if (a.build.empty() != b.build.empty()) {
        return a.build.empty() ? std::strong_ordering::less : std::strong_ordering::greater;
    }
    // Both build texts are empty here, so every field has matched.
    if (a.build.empty()) return std::strong_ordering::equal;
    return compare_identifiers(a.build, b.build);
}

std::string semver_text(const core::SemanticVersion& version) {
    // std::to_string writes decimal without leading zeros, which keeps the numbers in the form
    // parse_semver accepts.
    std::string text =
        std::to_string(version.major) + "." + std::to_string(version.minor) + "." + std::to_string(version.patch);
    if (!version.pre_release.empty()) text += "-" + version.pre_release;
    if (!version.build.empty()) text += "+" + version.build;
    return text;
}

}  // namespace vorn::net
