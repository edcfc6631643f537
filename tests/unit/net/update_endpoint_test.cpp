// The update endpoint and the request URL made from it.

#include "net/update_endpoint.h"

#include <gtest/gtest.h>

namespace vorn::net {
namespace {

// Checks update_endpoint, which builds the update URL template from the scheme, host and any
// non-default port of a server URL. Also checks update_request_url, which fills the template's
// target, arch, current_version and bundle_type placeholders for this build. url parses a text; on
// failure it flags the test and returns a default Url so the case can go on.
core::Url url(std::string_view text) {
    auto parsed = core::Url::parse(text);
    EXPECT_TRUE(parsed) << text;
    return parsed.value_or(core::Url{});
}

TEST(UpdateEndpointTest, MadeFromTheServersOrigin) {
    struct Case {
        const char* server;
        const char* endpoint;
    };
    // The default port 443, user info, path, query and fragment are dropped and the host is
    // lowercased. An IPv6 host keeps its brackets and its port.
    const Case cases[] = {
        {"https://updates.example/", "https://updates.example/api/v1/apps/updates/agenda/{{target}}/{{arch}}/{{current_version}}/"},
        {"https://updates.example:443/", "https://updates.example/api/v1/apps/updates/agenda/{{target}}/{{arch}}/{{current_version}}/"},
        {"https://updates.example:8443/", "https://updates.example:8443/api/v1/apps/updates/agenda/{{target}}/{{arch}}/{{current_version}}/"},
        {"https://user:pw@Updates.Example/some/path?q=1#f",
         "https://updates.example/api/v1/apps/updates/agenda/{{target}}/{{arch}}/{{current_version}}/"},
        {"https://[::1]:9000/", "https://[::1]:9000/api/v1/apps/updates/agenda/{{target}}/{{arch}}/{{current_version}}/"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.server);
        EXPECT_EQ(update_endpoint(url(c.server)), c.endpoint);
    }
}

TEST(UpdateEndpointTest, RequestUrlFillsBothFormsOfThePlaceholders) {
    struct Case {
        const char* endpoint;
        const char* version;
        const char* request;
    };
    // Placeholders are replaced both where the path holds them percent-encoded and where the query
    // holds them plain, and every occurrence is replaced, as the doubled arch shows. The version's
    // plus sign and control bytes are percent-encoded on the way in.
    const Case cases[] = {
        // Parsing leaves the path's braces percent-encoded.
        {"https://updates.example:8443/api/v1/apps/updates/agenda/{{target}}/{{arch}}/{{current_version}}/", "1.1.0",
         "https://updates.example:8443/api/v1/apps/updates/agenda/windows/x86_64/1.1.0/"},
        // In the query braces stay plain.
        {"https://u.example/u/{{bundle_type}}?v={{current_version}}&t={{target}}", "1.1.0",
         "https://u.example/u/nsis?v=1.1.0&t=windows"},
        // "+" and control characters of the version are percent-encoded.
        {"https://u.example/{{current_version}}/", "1.1.0+build.1", "https://u.example/1.1.0%2Bbuild.1/"},
        {"https://u.example/{{current_version}}/", "1.1.0-a\x01", "https://u.example/1.1.0-a%01/"},
        {"https://u.example/{{arch}}{{arch}}/", "1.1.0", "https://u.example/x86_64x86_64/"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.endpoint);
        const core::Result<core::Url> request = update_request_url(url(c.endpoint), c.version);
        ASSERT_TRUE(request.ok()) << request.error();
        EXPECT_EQ(request->href(), c.request);
    }
}

}  // namespace
}  // namespace vorn::net
