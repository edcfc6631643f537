// Fuzzes the URL parser: arbitrary bytes are parsed without a base, against
// fixed bases of each kind, and against a base taken from the input itself
// (the bytes before the first NUL). Every URL that parses must serialise to an
// href that parses back to the same URL, and the form and domain helpers must
// be stable too.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "core/url.h"

namespace {

using vorn::core::Url;

void require(bool condition, const char* what, std::string_view detail) {
    if (condition) return;
    std::fprintf(stderr, "%s: %.*s\n", what, static_cast<int>(detail.size()), detail.data());
    std::abort();
}

void check_url(const Url& url) {
    const std::string href = url.href();
    const auto again = Url::parse(href);
    require(again.has_value(), "href does not parse", href);
    require(again->href() == href, "href is not stable", href + " -> " + again->href());
    require(*again == url, "href parses to other components", href);

    // The getters and the origin must hold for any URL.
    (void)url.origin().serialize();
    (void)url.protocol();
    (void)url.host_port();
    (void)url.pathname();
    (void)url.search();
    (void)url.hash();

    // Form pairs survive encoding and decoding.
    if (url.query()) {
        const auto pairs = vorn::core::parse_form_urlencoded(*url.query());
        std::string encoded;
        for (const auto& [name, value] : pairs) {
            if (!encoded.empty()) encoded += '&';
            encoded += vorn::core::form_urlencode(name) + "=" + vorn::core::form_urlencode(value);
        }
        require(vorn::core::parse_form_urlencoded(encoded) == pairs, "form pairs change", *url.query());
    }
}

void parse_and_check(std::string_view input, const Url* base) {
    if (const auto url = Url::parse(input, base)) check_url(*url);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const Url http_base = *Url::parse("https://user:pw@example.com:8443/a/b/c?q=1#f");
    static const Url file_base = *Url::parse("file:///C:/dir/file.txt");
    static const Url app_base = *Url::parse("vorn://localhost/app/page.html?x");
    static const Url opaque_base = *Url::parse("vorn-agenda:open?id=3");

    const std::string_view input(reinterpret_cast<const char*>(data), size);
    parse_and_check(input, nullptr);
    parse_and_check(input, &http_base);
    parse_and_check(input, &file_base);
    parse_and_check(input, &app_base);
    parse_and_check(input, &opaque_base);

    const std::size_t nul = input.find('\0');
    if (nul != std::string_view::npos) {
        if (const auto base = Url::parse(input.substr(0, nul))) {
            check_url(*base);
            parse_and_check(input.substr(nul + 1), &*base);
        }
    }

    // Domain to ASCII is idempotent.
    if (const auto ascii = vorn::core::domain_to_ascii(input)) {
        const auto again = vorn::core::domain_to_ascii(*ascii);
        require(again == ascii, "domain to ASCII is not stable", *ascii);
    }
    return 0;
}
