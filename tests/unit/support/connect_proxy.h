#pragma once
// A local HTTP proxy that serves CONNECT only, to loopback targets only, and
// records every target it was asked for ("host:port"). Spoken to in plain
// HTTP, or over TLS with a certificate of the test's (an HTTPS proxy).

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "support/loopback_server.h"
#include "support/test_pki.h"

typedef struct ssl_ctx_st SSL_CTX;

namespace vorn::test {

class ConnectProxy {
public:
    ConnectProxy();
    explicit ConnectProxy(const IssuedCertificate& certificate);
    ~ConnectProxy();
    ConnectProxy(const ConnectProxy&) = delete;
    ConnectProxy& operator=(const ConnectProxy&) = delete;

    // "http://127.0.0.1:PORT", or "https://127.0.0.1:PORT" over TLS
    std::string url() const;
    std::vector<std::string> targets() const;

private:
    void serve(int fd);

    SSL_CTX* context_ = nullptr;  // null: plain HTTP
    mutable std::mutex mutex_;
    std::vector<std::string> targets_;
    std::unique_ptr<LoopbackServer> listener_;
};

}  // namespace vorn::test
