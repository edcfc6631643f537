#pragma once
// Serving the application's own origin from the asset table.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "context/asset_table.h"
#include "core/result.h"

namespace vorn::context {

// The answer to one request on the application's own origin.
struct OwnOriginResponse {
    std::string content_type;
    std::string body;
    // The policy header value of an HTML page; `body` carries it as a
    // <meta http-equiv> element too, for engines that cannot send headers.
    std::optional<std::string> content_security_policy;
};

// Answers one request: the raw request path is stripped of one trailing "/"
// and percent-decoded; "" stands for "index.html". The file is looked up
// under the path, the path + ".html", the path + "/index.html", and last
// "index.html", so every path gets an answer. An HTML page carries the
// policy (header value, and a <meta http-equiv> element at the top of its
// <head>); other files carry none. Fails only on a damaged table entry.
core::Result<OwnOriginResponse> serve_own_origin(const AssetTable& table, std::string_view policy,
                                                     std::string_view raw_path);

// The policy of an HTML page: the policy's directives, script-src followed by
// 'self' when it lacks it and then by the script hashes (a script-src
// directive is added when the policy has none).
std::string page_policy(std::string_view policy, const std::vector<std::string>& script_hashes);

// The document with <meta http-equiv="Content-Security-Policy" content="…">
// inserted right after its <head> start tag (after <html>, or after the
// doctype, when it has no <head> tag).
std::string with_policy_meta(std::string_view html, std::string_view policy);

// The content type of a path's file kind.
std::string_view content_type_for(std::string_view path);

}  // namespace vorn::context
