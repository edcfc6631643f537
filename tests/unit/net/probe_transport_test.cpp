// The probe over the wire, against a local HTTPS server (and a local CONNECT
// proxy) on 127.0.0.1, trusting a throw-away CA of the test.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <string>

#include "net/discovery_answer.h"
#include "net/probe.h"
#include "net/probe_client.h"
#include "support/connect_proxy.h"
#include "support/scratch_dir.h"
#include "support/test_pki.h"
#include "support/tls_test_server.h"

namespace vorn::test {
namespace {

using std::chrono::milliseconds;
using Clock = std::chrono::steady_clock;

net::Environment environment_of(std::map<std::string, std::string> variables) {
    return [variables = std::move(variables)](const char* name) -> std::optional<std::string> {
        auto it = variables.find(name);
        if (it == variables.end()) return std::nullopt;
        return it->second;
    };
}

core::Url url_of(const std::string& text) {
    auto url = core::Url::parse(text);
    EXPECT_TRUE(url.has_value()) << text;
    return url.value_or(*core::Url::parse("https://invalid.invalid/"));
}

ServerReply answer(int status, std::string body, milliseconds head_delay = milliseconds(0)) {
    ServerReply reply;
    reply.status = status;
    reply.body = std::move(body);
    reply.head_delay = head_delay;
    return reply;
}

class ProbeTransportTest : public ::testing::Test {
protected:
    net::Diagnostic probe(const TlsTestServer& server, std::uint64_t limit_secs = 10,
                          std::map<std::string, std::string> environment = {}) {
        return probe_url(server.origin(), limit_secs, std::move(environment));
    }
    net::Diagnostic probe_url(const std::string& server_url, std::uint64_t limit_secs = 10,
                              std::map<std::string, std::string> environment = {}) {
        const net::ProbeClientConfig config{roots, environment_of(std::move(environment))};
        return net::run_probe_with(config, url_of(server_url), limit_secs);
    }

    TestPki pki;
    IssuedCertificate certificate = pki.issue();
    net::RootCertificates roots = net::RootCertificates::from_pem(pki.ca_pem()).value();
};

void expect_no_answer(const net::Diagnostic& diagnostic, const std::string& url, std::string_view message) {
    EXPECT_EQ(diagnostic.url, url);
    EXPECT_TRUE(diagnostic.address_ok);
    EXPECT_FALSE(diagnostic.web_ok);
    EXPECT_FALSE(diagnostic.backend_ok);
    EXPECT_EQ(diagnostic.latency_ms, 0u);
    EXPECT_EQ(diagnostic.message, message);
}

TEST_F(ProbeTransportTest, OneHttp11GetWithTheProbesHeaders) {
    TlsTestServer server(certificate, answer(200, discovery_body()));
    const net::Diagnostic diagnostic = probe(server);

    EXPECT_EQ(diagnostic.url, server.origin());
    EXPECT_TRUE(net::fully_successful(diagnostic));
    EXPECT_EQ(diagnostic.message, "Connexion vérifiée en " + std::to_string(diagnostic.latency_ms) + " ms.");
    ASSERT_EQ(server.requests().size(), 1u);
    const ReceivedRequest request = server.requests().front();
    EXPECT_EQ(request.request_line, "GET /mobile/setup/ HTTP/1.1");
    EXPECT_EQ(request.values("Accept"), std::vector<std::string>{"application/json"});
    EXPECT_EQ(request.values("User-Agent"), std::vector<std::string>{"VORN-Agenda-Desktop/1.0.0"});
    EXPECT_EQ(request.values("Host"), std::vector<std::string>{"127.0.0.1:" + std::to_string(server.port())});
    EXPECT_TRUE(request.values("Cookie").empty());
    // Only HTTP/1.1 is offered during the handshake.
    EXPECT_EQ(request.alpn_offered, std::vector<std::string>{"http/1.1"});
}

TEST_F(ProbeTransportTest, EachProbeMakesItsOwnConnection) {
    TlsTestServer server(certificate, answer(200, discovery_body()));
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(net::fully_successful(probe(server)));
    EXPECT_EQ(server.connections(), 3);
    EXPECT_EQ(server.requests().size(), 3u);
}

TEST_F(ProbeTransportTest, LatencyRunsToTheHeadOfTheAnswer) {
    TlsTestServer server(certificate, answer(200, discovery_body(), milliseconds(300)));
    const net::Diagnostic diagnostic = probe(server);
    EXPECT_TRUE(net::fully_successful(diagnostic));
    EXPECT_GE(diagnostic.latency_ms, 300u);
    EXPECT_LT(diagnostic.latency_ms, 10000u);
    EXPECT_EQ(diagnostic.message, "Connexion vérifiée en " + std::to_string(diagnostic.latency_ms) + " ms.");
}

TEST_F(ProbeTransportTest, AnswersThatArriveAreEvaluated) {
    const std::string backend_down(net::ERR_BACKEND_DOWN);
    struct Case {
        const char* name;
        ServerReply reply;
        bool web_ok;
        bool backend_ok;
        std::string message;  // empty: the verified-connection text
    };
    ServerReply redirect = answer(302, "");
    redirect.headers = {{"Location", "/mobile/setup/ailleurs/"}};
    ServerReply redirect_with_answer = answer(301, discovery_body());
    redirect_with_answer.headers = {{"Location", "/mobile/setup/ailleurs/"}};
    ServerReply chunked = answer(200, "");
    chunked.headers = {{"Transfer-Encoding", "chunked"}};
    chunked.body = "10\r\n" + discovery_body().substr(0, 16) + "\r\n" +
                   [] {
                       const std::string rest = discovery_body().substr(16);
                       char size[16];
                       std::snprintf(size, sizeof size, "%zx", rest.size());
                       return std::string(size) + "\r\n" + rest + "\r\n0\r\n\r\n";
                   }();
    const Case cases[] = {
        {"a redirection is the answer, not followed", redirect, false, false, std::string(net::ERR_NO_DISCOVERY)},
        {"a redirection's own discovery answer is at best a backend down", redirect_with_answer, true, false, backend_down},
        {"503 with a good body", answer(503, discovery_body()), true, false, backend_down},
        {"zelk-web", answer(200, discovery_body("zelk-web")), true, true, ""},
        {"an HTML page", answer(200, "<!doctype html><title>Accueil</title>"), false, false,
         std::string(net::ERR_NO_DISCOVERY)},
        {"an empty body", answer(200, ""), false, false, std::string(net::ERR_NO_DISCOVERY)},
        {"a byte-order mark", answer(200, "\xEF\xBB\xBF" + discovery_body()), false, false,
         std::string(net::ERR_NO_DISCOVERY)},
        {"another service", answer(200, discovery_body("vorn-api")), false, false, std::string(net::ERR_NOT_VORN_WEB)},
        {"a chunked body", chunked, true, true, ""},
        {"a body of exactly the cap", answer(200, discovery_body() + std::string(net::MAX_DISCOVERY_BODY - discovery_body().size(), ' ')),
         true, true, ""},
        {"a body over the cap", answer(200, discovery_body() + std::string(net::MAX_DISCOVERY_BODY, ' ')), false, false,
         std::string(net::ERR_NO_DISCOVERY)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TlsTestServer server(certificate, c.reply);
        const net::Diagnostic diagnostic = probe(server);
        EXPECT_EQ(diagnostic.url, server.origin());
        EXPECT_TRUE(diagnostic.address_ok);
        EXPECT_EQ(diagnostic.web_ok, c.web_ok);
        EXPECT_EQ(diagnostic.backend_ok, c.backend_ok);
        const std::string verified = "Connexion vérifiée en " + std::to_string(diagnostic.latency_ms) + " ms.";
        EXPECT_EQ(diagnostic.message, c.message.empty() ? verified : c.message);
        EXPECT_EQ(server.requests().size(), 1u);
    }
}

TEST_F(ProbeTransportTest, TimeLimitBeforeTheHeadGivesTheTimeOutMessage) {
    ServerReply silent;
    silent.mode = ServerReply::Mode::Silent;
    TlsTestServer server(certificate, silent);
    const auto start = Clock::now();
    const net::Diagnostic diagnostic = probe(server, 1);
    const auto elapsed = Clock::now() - start;
    expect_no_answer(diagnostic, server.origin(), net::ERR_TIMED_OUT);
    EXPECT_GE(elapsed, milliseconds(1000));
    EXPECT_LT(elapsed, milliseconds(6000));  // the limit, not some later bound
    EXPECT_EQ(server.requests().size(), 1u);
}

TEST_F(ProbeTransportTest, TimeLimitDuringTheBodyIsNoDiscoveryAnswerWithTheHeadsLatency) {
    ServerReply stalled = answer(200, R"({"service":"vorn-web",)", milliseconds(200));
    stalled.mode = ServerReply::Mode::StallBody;
    TlsTestServer server(certificate, stalled);
    const net::Diagnostic diagnostic = probe(server, 1);
    EXPECT_TRUE(diagnostic.address_ok);
    EXPECT_FALSE(diagnostic.web_ok);
    EXPECT_EQ(diagnostic.message, net::ERR_NO_DISCOVERY);
    EXPECT_GE(diagnostic.latency_ms, 200u);
    EXPECT_LT(diagnostic.latency_ms, 1000u);
}

TEST_F(ProbeTransportTest, ConnectionFailuresGiveTheUnreachableMessage) {
    TestPki other("Autre CA");
    struct Case {
        const char* name;
        IssuedCertificate certificate;
    };
    IssueOptions other_name;
    other_name.hosts = {"localhost"};
    IssueOptions expired;
    expired.not_before = -std::chrono::hours(48);
    expired.not_after = -std::chrono::hours(24);
    const Case cases[] = {
        {"a CA the probe does not trust", other.issue()},
        {"a certificate for another name", pki.issue(other_name)},
        {"an expired certificate", pki.issue(expired)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TlsTestServer server(c.certificate, answer(200, discovery_body()));
        expect_no_answer(probe(server), server.origin(), net::ERR_UNREACHABLE);
        EXPECT_TRUE(server.requests().empty());
    }
    const std::string closed = "https://127.0.0.1:" + std::to_string(closed_port()) + "/";
    expect_no_answer(probe_url(closed), closed, net::ERR_UNREACHABLE);
}

TEST_F(ProbeTransportTest, AServerThatClosesAfterTheHandshakeGivesTheSecureConnectionMessage) {
    ServerReply closing;
    closing.mode = ServerReply::Mode::CloseAfterHandshake;
    TlsTestServer server(certificate, closing);
    expect_no_answer(probe(server), server.origin(), net::ERR_SECURE_CONNECTION);
    EXPECT_EQ(server.connections(), 1);
}

TEST_F(ProbeTransportTest, AClientThatCannotBeBuiltIsReported) {
    TlsTestServer server(certificate, answer(200, discovery_body()));
    const net::ProbeClientConfig no_roots{net::RootCertificates(), environment_of({})};
    const net::Diagnostic diagnostic = net::run_probe_with(no_roots, url_of(server.origin()), 10);
    EXPECT_EQ(diagnostic, net::failed_diagnostic(server.origin(), net::ERR_CLIENT_UNAVAILABLE));
    EXPECT_EQ(server.connections(), 0);
}

// A host that the URL Standard allows but libcurl does not take: the
// discovery URL cannot be formed for the client, and nothing is sent.
TEST_F(ProbeTransportTest, AnAddressTheClientRefusesIsAnInvalidAddress) {
    for (const char* server_url : {"https://a,b/", "https://exa!mple/", "https://a*b:8443/"}) {
        SCOPED_TRACE(server_url);
        EXPECT_EQ(probe_url(server_url), net::failed_diagnostic(server_url, net::ERR_DISCOVERY_ADDRESS));
    }
}

TEST_F(ProbeTransportTest, ProxiesComeFromTheEnvironment) {
    TlsTestServer server(certificate, answer(200, discovery_body()));
    const std::string target = "127.0.0.1:" + std::to_string(server.port());
    struct Case {
        const char* name;
        std::map<std::string, std::string> environment;  // "PROXY" stands for the proxy's address
        bool through_proxy;
    };
    const Case cases[] = {
        {"HTTPS_PROXY", {{"HTTPS_PROXY", "PROXY"}}, true},
        {"https_proxy", {{"https_proxy", "PROXY"}}, true},
        {"ALL_PROXY", {{"ALL_PROXY", "PROXY"}}, true},
        {"the http proxy is not used", {{"HTTP_PROXY", "PROXY"}, {"http_proxy", "PROXY"}}, false},
        {"NO_PROXY names the host", {{"HTTPS_PROXY", "PROXY"}, {"NO_PROXY", "127.0.0.1"}}, false},
        {"REQUEST_METHOD set", {{"HTTPS_PROXY", "PROXY"}, {"REQUEST_METHOD", "GET"}}, false},
        {"nothing set", {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ConnectProxy proxy;
        std::map<std::string, std::string> environment;
        for (const auto& [name, value] : c.environment) environment[name] = value == "PROXY" ? proxy.url() : value;
        const int before = server.connections();
        EXPECT_TRUE(net::fully_successful(probe(server, 10, environment)));
        EXPECT_EQ(server.connections(), before + 1);
        if (c.through_proxy) {
            EXPECT_EQ(proxy.targets(), std::vector<std::string>{target});
        } else {
            EXPECT_TRUE(proxy.targets().empty());
        }
    }
}

// A proxy spoken to over TLS is verified like the server, against the same
// roots and its own name.
TEST_F(ProbeTransportTest, AnHttpsProxyIsVerifiedAgainstTheProbesRoots) {
    TlsTestServer server(certificate, answer(200, discovery_body()));
    const std::string target = "127.0.0.1:" + std::to_string(server.port());
    TestPki other("Autre CA");
    IssueOptions other_name;
    other_name.hosts = {"localhost"};
    struct Case {
        const char* name;
        IssuedCertificate proxy_certificate;
        bool trusted;
    };
    const Case cases[] = {
        {"a certificate from one of the roots", pki.issue(), true},
        {"a CA the probe does not trust", other.issue(), false},
        {"a certificate for another name", pki.issue(other_name), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ConnectProxy proxy(c.proxy_certificate);
        ASSERT_EQ(proxy.url().rfind("https://", 0), 0u);
        const int before = server.connections();
        const net::Diagnostic diagnostic = probe(server, 10, {{"HTTPS_PROXY", proxy.url()}});
        if (c.trusted) {
            EXPECT_TRUE(net::fully_successful(diagnostic));
            EXPECT_EQ(proxy.targets(), std::vector<std::string>{target});
            EXPECT_EQ(server.connections(), before + 1);
        } else {
            expect_no_answer(diagnostic, server.origin(), net::ERR_UNREACHABLE);
            EXPECT_TRUE(proxy.targets().empty());
            EXPECT_EQ(server.connections(), before);
        }
    }
}

TEST_F(ProbeTransportTest, AProxyThatCannotReachTheServerGivesTheUnreachableMessage) {
    ConnectProxy proxy;
    const std::string closed = "https://127.0.0.1:" + std::to_string(closed_port()) + "/";
    expect_no_answer(probe_url(closed, 10, {{"HTTPS_PROXY", proxy.url()}}), closed, net::ERR_UNREACHABLE);
    EXPECT_EQ(proxy.targets().size(), 1u);
    const std::string no_proxy = "http://127.0.0.1:" + std::to_string(closed_port());
    TlsTestServer server(certificate, answer(200, discovery_body()));
    expect_no_answer(probe(server, 10, {{"HTTPS_PROXY", no_proxy}}), server.origin(), net::ERR_UNREACHABLE);
    EXPECT_EQ(server.connections(), 0);
}

// The roots carried in the program are the only ones: a CA that the system
// store holds (SSL_CERT_FILE and SSL_CERT_DIR name it) changes nothing.
TEST_F(ProbeTransportTest, TheSystemStoreIsNeverConsulted) {
    ScratchDir store;
    write_bytes(store / "ca.pem", pki.ca_pem());
    EnvVar cert_file("SSL_CERT_FILE", (store / "ca.pem").string());
    EnvVar cert_dir("SSL_CERT_DIR", store.path().string());
    EnvVar proxies[] = {{"HTTPS_PROXY", std::nullopt}, {"https_proxy", std::nullopt}, {"ALL_PROXY", std::nullopt},
                        {"all_proxy", std::nullopt}};
    TlsTestServer server(certificate, answer(200, discovery_body()));

    expect_no_answer(net::run_probe(url_of(server.origin()), 10), server.origin(), net::ERR_UNREACHABLE);
    // The same server passes once its CA is among the probe's roots.
    EXPECT_TRUE(net::fully_successful(probe(server)));
}

}  // namespace
}  // namespace vorn::test
