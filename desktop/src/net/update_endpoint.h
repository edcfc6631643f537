#pragma once
// The update endpoint: where the check asks, and the request URL made from
// it by filling in the placeholders.

#include <string>
#include <string_view>

#include "core/result.h"
#include "core/url.h"

namespace vorn::net {

inline constexpr std::string_view UPDATE_PATH = "/api/v1/apps/updates/";
inline constexpr std::string_view UPDATE_APP_NAME = "agenda";
inline constexpr std::string_view UPDATE_PLACEHOLDERS = "/{{target}}/{{arch}}/{{current_version}}/";

// What the placeholders of this build stand for.
inline constexpr std::string_view UPDATE_TARGET = "windows";
inline constexpr std::string_view UPDATE_ARCH = "x86_64";
inline constexpr std::string_view UPDATE_BUNDLE_KIND = "nsis";

// The server's origin (scheme, host, and the port when it is not the
// scheme's default), "/api/v1/apps/updates/", "agenda" and the placeholder
// part. Any path, query or fragment of `server` is dropped.
std::string update_endpoint(const core::Url& server);

// The request URL of one check: in the endpoint's text, the four
// placeholders in percent-encoded form and then in plain form are replaced
// by the current version (its control characters, non-ASCII bytes and "+"
// percent-encoded), the target, the architecture and the bundle kind; the
// result is parsed again. Fails (English) when it does not parse.
core::Result<core::Url> update_request_url(const core::Url& endpoint, std::string_view current_version);

}  // namespace vorn::net
