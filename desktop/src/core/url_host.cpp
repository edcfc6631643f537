// The host parser: IPv6 literals, opaque hosts of non-special URLs, and
// domains (percent-decoded, converted to ASCII, possibly IPv4 addresses).

#include "core/url.h"
#include "core/url_internal.h"

namespace vorn::core::url_detail {
namespace {

// https://url.spec.whatwg.org/#forbidden-host-code-point
bool is_forbidden_host_code_point(char32_t c) {
    switch (c) {
        case 0x00: case '\t': case '\n': case '\r': case ' ': case '#': case '/': case ':':
        case '<': case '>': case '?': case '@': case '[': case '\\': case ']': case '^': case '|':
            return true;
        default:
            return false;
    }
}

// https://url.spec.whatwg.org/#forbidden-domain-code-point
bool is_forbidden_domain_code_point(char32_t c) {
    return is_forbidden_host_code_point(c) || c <= 0x1F || c == '%' || c == 0x7F;
}

// https://url.spec.whatwg.org/#concept-opaque-host-parser
// NOTE: The steps that only report validation errors are left out.
std::optional<std::string> parse_opaque_host(std::u32string_view input) {
    std::string out;
    out.reserve(input.size());
    for (char32_t c : input) {
        if (is_forbidden_host_code_point(c)) return std::nullopt;
        percent_encode(out, c, EncodeSet::c0_control);
    }
    return out;
}

}  // namespace

// https://url.spec.whatwg.org/#concept-host-parser
// NOTE: The host comes back serialised
// (https://url.spec.whatwg.org/#concept-host-serializer). The forbidden domain
// code point check that ends domain to ASCII is made here, after it.
std::optional<std::string> parse_host(std::u32string_view input, bool is_opaque) {
    if (!input.empty() && input.front() == '[') {
        if (input.back() != ']' || input.size() < 2) return std::nullopt;
        return parse_ipv6_serialized(input.substr(1, input.size() - 2));
    }
    if (is_opaque) return parse_opaque_host(input);

    std::string utf8;
    utf8.reserve(input.size());
    for (char32_t c : input) append_code_point(utf8, c);
    const std::string domain = to_utf8_lossy(percent_decode(utf8));

    auto ascii_domain = domain_to_ascii(domain);
    if (!ascii_domain) return std::nullopt;
    for (char c : *ascii_domain) {
        if (is_forbidden_domain_code_point(static_cast<unsigned char>(c))) return std::nullopt;
    }
    if (ends_in_number(*ascii_domain)) {
        const auto address = parse_ipv4(*ascii_domain);
        if (!address) return std::nullopt;
        return serialize_ipv4(*address);
    }
    return ascii_domain;
}

}  // namespace vorn::core::url_detail
