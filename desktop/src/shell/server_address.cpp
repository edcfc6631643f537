#include "shell/server_address.h"

#include "core/text.h"

namespace vorn::shell {

core::Result<core::Url> normalize_server_url(std::string_view text) {
    const std::string_view trimmed = core::trim_white_space(text);
    if (trimmed.empty()) return core::fail(ERR_ADDRESS_EMPTY);

    // Only the presence of "://" tells that a scheme was typed.
    std::string candidate;
    if (trimmed.find("://") == std::string_view::npos) candidate = "https://";
    candidate += trimmed;

    auto url = core::Url::parse(candidate);
    if (!url) return core::fail(ERR_ADDRESS_INVALID);

    const bool acceptable = url->scheme() == "https" && url->host().has_value() && url->username().empty() &&
                            url->password().empty() && !url->query().has_value() && !url->fragment().has_value();
    if (!acceptable) return core::fail(ERR_ADDRESS_NOT_HTTPS);

    url->set_path_root();
    return std::move(*url);
}

std::string host_label(const core::Url& url) {
    if (!url.host()) return url.href();
    if (url.port()) return *url.host() + ":" + std::to_string(*url.port());
    return *url.host();
}

core::Result<core::Url> active_server_url(std::string_view active) {
    if (active.empty()) return core::fail(ERR_NO_SERVER);
    return normalize_server_url(active);
}

bool is_canonical_url(std::string_view text) {
    const auto url = normalize_server_url(text);
    return url.ok() && url->href() == text;
}

}  // namespace vorn::shell
