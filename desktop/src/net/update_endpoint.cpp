/*
 * Builds the update endpoint's text from a server's origin, then turns it into the URL of one
 * check by putting this build's values in place of its placeholders. The endpoint text is made
 * once and kept; `update_request_url` runs for each check and parses the result again, so a value
 * that breaks the URL fails there and not later in the request.
 */
#include "net/update_endpoint.h"

#include <array>
#include <utility>

namespace vorn::net {

namespace {

void replace_all(std::string& text, std::string_view from, std::string_view to) {
    // The search resumes past the inserted text, so a value that itself contains the pattern is
    // not replaced again and the loop always ends.
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
}

std::string encode_version(std::string_view version) {
    static constexpr char HEX[] = "0123456789ABCDEF";
    std::string out;
    for (char c : version) {
        const auto byte = static_cast<unsigned char>(c);
        // For example, "1.0.0+build" becomes "1.0.0%2Bbuild": '+' is 0x2B, so HEX[2] is '2' and
        // HEX[0xB] is 'B'.
        if (byte < 0x20 || byte >= 0x7F || c == '+') {
            out += '%';
            out += HEX[byte >> 4];
            out += HEX[byte & 0x0F];
        } else {
            out += c;
        }
    }
    return out;
}

}  // namespace

std::string update_endpoint(const core::Url& server) {
    return server.origin().serialize() + std::string(UPDATE_PATH) + std::string(UPDATE_APP_NAME) +
           std::string(UPDATE_PLACEHOLDERS);
}

core::Result<core::Url> update_request_url(const core::Url& endpoint, std::string_view current_version) {
    const std::string version = encode_version(current_version);
    const std::array<std::pair<std::string_view, std::string_view>, 4> values{{
        {"current_version", version},
        {"target", UPDATE_TARGET},
        {"arch", UPDATE_ARCH},
        {"bundle_type", UPDATE_BUNDLE_KIND},
    }};
    std::string text = endpoint.href();
    // The endpoint's text may hold the braces in either form, so both forms are replaced.
    for (const auto& [name, value] : values) replace_all(text, "%7B%7B" + std::string(name) + "%7D%7D", value);
    for (const auto& [name, value] : values) replace_all(text, "{{" + std::string(name) + "}}", value);
    std::optional<core::Url> parsed = core::Url::parse(text);
    if (!parsed) return core::fail("the update endpoint `" + text + "` is not a valid URL");
    return *parsed;
}

}  // namespace vorn::net
