#pragma once
// A local HTTPS server for the probe's transport tests: 127.0.0.1, a random
// port, a certificate given by the test, and an answer set per test (status,
// headers, body, a delay before the head, or a misbehaviour). It records the
// requests it read and the ALPN protocols each client offered.

#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "support/loopback_server.h"
#include "support/test_pki.h"

typedef struct ssl_ctx_st SSL_CTX;

namespace vorn::test {

struct ServerReply {
    enum class Mode {
        Answer,               // the head after `head_delay`, then the whole body
        StallBody,            // the head after `head_delay`, `body`, then nothing more (more was announced)
        Silent,               // reads the request and never answers
        CloseAfterHandshake,  // closes the connection once TLS is up, without answering
    };
    Mode mode = Mode::Answer;
    int status = 200;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    std::chrono::milliseconds head_delay{0};
};

struct ReceivedRequest {
    std::string request_line;
    std::vector<std::pair<std::string, std::string>> headers;
    std::vector<std::string> alpn_offered;

    // The values of every header with this name (names compare without case).
    std::vector<std::string> values(std::string_view name) const;
};

class TlsTestServer {
public:
    explicit TlsTestServer(const IssuedCertificate& certificate, ServerReply reply = {});
    ~TlsTestServer();
    TlsTestServer(const TlsTestServer&) = delete;
    TlsTestServer& operator=(const TlsTestServer&) = delete;

    std::uint16_t port() const { return listener_->port(); }
    // "https://127.0.0.1:PORT/"
    std::string origin() const;
    int connections() const { return listener_->connections(); }
    std::vector<ReceivedRequest> requests() const;
    void reply_with(ServerReply reply);

private:
    void serve(int fd);

    SSL_CTX* context_ = nullptr;
    mutable std::mutex mutex_;
    ServerReply reply_;
    std::vector<ReceivedRequest> requests_;
    std::unique_ptr<LoopbackServer> listener_;
};

// A server-side TLS context that presents `certificate`; throws when it
// cannot be made. The caller frees it (SSL_CTX_free).
SSL_CTX* new_server_context(const IssuedCertificate& certificate);

// A discovery answer's JSON body.
std::string discovery_body(std::string_view service = "vorn-web", bool reachable = true, bool backend_reachable = true);

}  // namespace vorn::test
