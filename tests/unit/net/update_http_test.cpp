// The update facility's HTTP client against a local HTTPS server with a
// test CA that SSL_CERT_FILE names.

#include "net/update_http.h"

#include <gtest/gtest.h>

#include "support/https_test_server.h"
#include "support/scratch_dir.h"

namespace vorn::net {
namespace {

using test::HttpRequest;
using test::HttpResponse;
using test::http_response;

// Exercises update_http_get, the update facility's GET client, against a local HTTPS server whose
// routes cover success, redirects, oversized and stalled bodies and failing statuses. The fixture
// points SSL_CERT_FILE at the server's CA and SSL_CERT_DIR at a missing directory, and bypasses
// proxies for loopback. get builds a request with a 25 second time limit and no body or low-speed
// limit, which tests then adjust. Any status is an answer; errors come from transport, trust,
// scheme, size and sink failures.
core::Url url(const std::string& text) {
    auto parsed = core::Url::parse(text);
    EXPECT_TRUE(parsed) << text;
    return parsed.value_or(core::Url{});
}

class UpdateHttpTest : public ::testing::Test {
protected:
    // Answers by path; unknown paths get 404.
    HttpResponse route(const HttpRequest& request) {
        if (request.target == "/json") return http_response(200, "OK", "{\"ok\":true}", {{"Content-Type", "application/json"}});
        // /redirect points back to this server over https and is followed. /redirect-http sends
        // the client to the same port over plain http, and that target must be refused without
        // being requested.
        if (request.target == "/redirect") return http_response(302, "Found", "", {{"Location", server.origin() + "/json"}});
        if (request.target == "/redirect-http") {
            return http_response(302, "Found", "",
                                 {{"Location", "http://127.0.0.1:" + std::to_string(server.port()) + "/json"}});
        }
        if (request.target == "/large") return http_response(200, "OK", std::string(2000, 'x'));
        if (request.target == "/announced-large") {
            HttpResponse response = http_response(200, "OK", "x");
            // The announced 1 << 20 bytes exceed a 1000-byte limit though only one byte is sent.
            // The limit must therefore act on the announced length, since the rest never arrives.
            response.content_length = 1 << 20;
            response.stall = true;
            return response;
        }
        if (request.target == "/stalled") {
            HttpResponse response = http_response(200, "OK", "first bytes");
            // Only a few of the 100000 announced bytes are sent before the connection stalls,
            // which lets the low-speed limit trip.
            response.content_length = 100000;
            response.stall = true;
            return response;
        }
        if (request.target == "/teapot") return http_response(418, "Short and stout", "");
        if (request.target == "/failing-large") {
            // A failure announcing a body far above any limit, none of it sent.
            HttpResponse response = http_response(500, "Internal Server Error", "");
            response.content_length = 5000000;
            response.stall = true;
            return response;
        }
        if (request.target == "/pieces") return http_response(200, "OK", std::string(300000, 'p'));
        return http_response(404, "Nope", "missing");
    }

    UpdateHttpRequest get(const std::string& path, std::string accept = "application/json") {
        return UpdateHttpRequest{.url = url(server.origin() + path),
                                 .accept = std::move(accept),
                                 .headers = {},
                                 .time_limit = std::chrono::seconds(25),
                                 .body_limit = std::nullopt,
                                 .low_speed = std::nullopt};
    }

    test::ScratchDir dir;
    test::HttpsTestServer server{dir.path(), [this](const HttpRequest& request) { return route(request); }};
    test::EnvVar trust{"SSL_CERT_FILE", server.ca_file().string()};
    // A directory that does not exist adds no trust, so the CA file is the only source of trusted
    // roots.
    test::EnvVar no_dir{"SSL_CERT_DIR", (dir / "no-such-dir").string()};
    test::NoProxyForLoopback direct;
};

TEST_F(UpdateHttpTest, SendsAcceptAndItsOwnUserAgent) {
    const core::Result<UpdateHttpAnswer> answer = update_http_get(get("/json"));
    ASSERT_TRUE(answer.ok()) << answer.error();
    EXPECT_EQ(answer->status, 200);
    EXPECT_EQ(answer->body, "{\"ok\":true}");
    ASSERT_EQ(server.requests().size(), 1u);
    const HttpRequest request = server.requests()[0];
    EXPECT_EQ(request.method, "GET");
    EXPECT_EQ(request.headers.at("accept"), "application/json");
    // The user agent is the client's own, since the caller set none.
    EXPECT_EQ(request.headers.at("user-agent"), "vorn-updater/1.0");
}

TEST_F(UpdateHttpTest, AnAcceptOfTheHeadersIsKept) {
    UpdateHttpRequest request = get("/json", "application/octet-stream");
    // A caller header named accept, in any letter case, overrides the request's accept value, and
    // other caller headers are sent as well.
    request.headers = {{"accept", "application/x-custom"}, {"X-Token", "abc"}};
    ASSERT_TRUE(update_http_get(request).ok());
    const HttpRequest seen = server.requests().at(0);
    EXPECT_EQ(seen.headers.at("accept"), "application/x-custom");
    EXPECT_EQ(seen.headers.at("x-token"), "abc");
}

TEST_F(UpdateHttpTest, EveryStatusIsAnAnswer) {
    // A 404 comes back as an ok result carrying its status, so the caller decides what a status
    // means.
    const core::Result<UpdateHttpAnswer> missing = update_http_get(get("/nothing"));
    ASSERT_TRUE(missing.ok()) << missing.error();
    EXPECT_EQ(missing->status, 404);
    // Only the body of a success is read.
    EXPECT_EQ(missing->body, "");
    const core::Result<UpdateHttpAnswer> teapot = update_http_get(get("/teapot"));
    ASSERT_TRUE(teapot.ok());
    EXPECT_EQ(teapot->status, 418);
}

TEST_F(UpdateHttpTest, RedirectsStayOnHttps) {
    const core::Result<UpdateHttpAnswer> followed = update_http_get(get("/redirect"));
    ASSERT_TRUE(followed.ok()) << followed.error();
    EXPECT_EQ(followed->status, 200);
    EXPECT_EQ(followed->body, "{\"ok\":true}");

    // The server ends with three requests: /redirect, its https target, and /redirect-http. The
    // refused plain-http target adds none.
    const core::Result<UpdateHttpAnswer> refused = update_http_get(get("/redirect-http"));
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error().rfind("error sending request for url (" + server.origin() + "/redirect-http): ", 0), 0u)
        << refused.error();
    // The plain-http address was never asked.
    EXPECT_EQ(server.requests().size(), 3u);
}

// A plain-http URL is refused before any connection is made, so the server sees no request.
TEST_F(UpdateHttpTest, OnlyHttpsAddressesAreAsked) {
    UpdateHttpRequest request = get("/json");
    request.url = url("http://127.0.0.1:" + std::to_string(server.port()) + "/json");
    const core::Result<UpdateHttpAnswer> answer = update_http_get(request);
    ASSERT_FALSE(answer.ok());
    EXPECT_EQ(answer.error(), "the update client only uses https, not `http://127.0.0.1:" +
                                  std::to_string(server.port()) + "/json`");
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(UpdateHttpTest, TrustComesFromTheSystemStore) {
    // Another CA file: the test server's certificate is not trusted.
    test::ScratchDir other_dir;
    // The second server only provides a different CA file. Trusting that file leaves this server's
    // certificate unverifiable, so the handshake fails before any request.
    test::HttpsTestServer other(other_dir.path(), [](const HttpRequest&) { return HttpResponse{}; });
    test::EnvVar distrust("SSL_CERT_FILE", other.ca_file().string());
    const core::Result<UpdateHttpAnswer> answer = update_http_get(get("/json"));
    ASSERT_FALSE(answer.ok());
    EXPECT_NE(answer.error().find("certificate"), std::string::npos) << answer.error();
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(UpdateHttpTest, TransportFailuresAreDescribed) {
    UpdateHttpRequest request = get("/json");
    // The connection to port 1 on loopback fails, and the error carries the URL in its prefix,
    // like other transport failures.
    request.url = url("https://127.0.0.1:1/json");
    const core::Result<UpdateHttpAnswer> answer = update_http_get(request);
    ASSERT_FALSE(answer.ok());
    EXPECT_EQ(answer.error().rfind("error sending request for url (https://127.0.0.1:1/json): ", 0), 0u)
        << answer.error();
}

// For /large, the 2000 bytes sent exceed 1000; for /announced-large, the announced length does. A
// limit of exactly 2000 accepts the 2000-byte body, so a body equal to the limit passes.
TEST_F(UpdateHttpTest, BodiesAboveTheLimitFail) {
    for (const char* path : {"/large", "/announced-large"}) {
        SCOPED_TRACE(path);
        UpdateHttpRequest request = get(path);
        request.body_limit = BodyLimit{1000, "the answer"};
        const core::Result<UpdateHttpAnswer> answer = update_http_get(request);
        ASSERT_FALSE(answer.ok());
        EXPECT_EQ(answer.error(), "the answer is larger than the limit of 1000 bytes");
    }
    UpdateHttpRequest at_limit = get("/large");
    at_limit.body_limit = BodyLimit{2000, "the answer"};
    EXPECT_TRUE(update_http_get(at_limit).ok());
}

TEST_F(UpdateHttpTest, TheStatusIsReadBeforeTheSize) {
    // The failure is answered at its headers: neither its announced length
    // nor the body it never sends holds the exchange.
    UpdateHttpRequest request = get("/failing-large");
    request.body_limit = BodyLimit{1000, "the answer"};
    const auto started = std::chrono::steady_clock::now();
    const core::Result<UpdateHttpAnswer> answer = update_http_get(request);
    ASSERT_TRUE(answer.ok()) << answer.error();
    EXPECT_EQ(answer->status, 500);
    // The 20 second bound is below the 25 second time limit, so an exchange that ended only at its
    // time limit would fail this check.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(20));
}

TEST_F(UpdateHttpTest, TheBodyOfASuccessGoesToTheSinkAsItArrives) {
    std::string body;
    std::size_t pieces = 0;
    // With a sink, the result is only the status, and the body of a success reaches the sink in
    // pieces; 300000 bytes must arrive in more than one.
    const core::Result<long> status = update_http_get(get("/pieces"), [&](std::string_view piece) {
        body.append(piece);
        ++pieces;
        return core::ok();
    });
    ASSERT_TRUE(status.ok()) << status.error();
    EXPECT_EQ(*status, 200);
    EXPECT_EQ(body, std::string(300000, 'p'));
    EXPECT_GT(pieces, 1u);

    // A failing sink ends the transfer with its description; the body of
    // another status never reaches it.
    std::size_t taken = 0;
    const core::Result<long> refused = update_http_get(get("/pieces"), [&](std::string_view) -> core::Status {
        ++taken;
        return core::fail("the disk is full");
    });
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error(), "the disk is full");
    // The sink's first failure stops the transfer, so it is called once, and its error text
    // becomes the result unchanged.
    EXPECT_EQ(taken, 1u);
    const core::Result<long> missing = update_http_get(get("/nothing"), [&](std::string_view) {
        ++taken;
        return core::ok();
    });
    ASSERT_TRUE(missing.ok());
    EXPECT_EQ(*missing, 404);
    // taken stays at 1 because a 404's body is never passed to the sink.
    EXPECT_EQ(taken, 1u);
}

TEST_F(UpdateHttpTest, AStalledTransferFails) {
    UpdateHttpRequest request = get("/stalled");
    // Removing the overall time limit leaves the low-speed limit, under 1024 bytes per second for
    // one second, as the only thing that can end the stalled transfer.
    request.time_limit = std::nullopt;
    request.low_speed = LowSpeedLimit{1024, std::chrono::seconds(1)};
    const core::Result<UpdateHttpAnswer> answer = update_http_get(request);
    ASSERT_FALSE(answer.ok());
    EXPECT_NE(answer.error().find("Operation too slow"), std::string::npos) << answer.error();
}

TEST(UpdateHttpStatusTest, ReasonPhrases) {
    EXPECT_EQ(status_with_reason(404), "404 Not Found");
    EXPECT_EQ(status_with_reason(500), "500 Internal Server Error");
    EXPECT_EQ(status_with_reason(200), "200 OK");
    // A status without a known reason phrase is given as the bare number.
    EXPECT_EQ(status_with_reason(599), "599");
}

}  // namespace
}  // namespace vorn::net
