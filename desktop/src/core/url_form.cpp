// application/x-www-form-urlencoded: parsing a query into name/value pairs,
// and serialising one name or value.

#include "core/url.h"
#include "core/url_internal.h"

namespace vorn::core {
namespace {

// "+" reads as a space, then percent-escapes are decoded, and bytes that are
// not valid UTF-8 become U+FFFD.
std::string decode_form_part(std::string_view part) {
    std::string spaced(part);
    for (char& c : spaced) {
        if (c == '+') c = ' ';
    }
    return url_detail::to_utf8_lossy(url_detail::percent_decode(spaced));
}

}  // namespace

// https://url.spec.whatwg.org/#concept-urlencoded-parser
std::vector<std::pair<std::string, std::string>> parse_form_urlencoded(std::string_view input) {
    std::vector<std::pair<std::string, std::string>> pairs;
    std::size_t start = 0;
    while (start <= input.size()) {
        std::size_t end = input.find('&', start);
        if (end == std::string_view::npos) end = input.size();
        const std::string_view bytes = input.substr(start, end - start);
        start = end + 1;
        if (bytes.empty()) continue;
        const std::size_t equals = bytes.find('=');
        const std::string_view name = bytes.substr(0, equals);
        const std::string_view value =
            equals == std::string_view::npos ? std::string_view() : bytes.substr(equals + 1);
        pairs.emplace_back(decode_form_part(name), decode_form_part(value));
    }
    return pairs;
}

// One name or value as https://url.spec.whatwg.org/#concept-urlencoded-serializer
// encodes it; the caller joins them with '=' and '&'.
std::string form_urlencode(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    // Text that is not valid UTF-8 is encoded as its U+FFFD replacement.
    for (char32_t c : url_detail::decode_utf8_lossy(text)) {
        if (c == ' ') {
            out.push_back('+');
        } else {
            url_detail::percent_encode(out, c, url_detail::EncodeSet::form_urlencoded);
        }
    }
    return out;
}

}  // namespace vorn::core
