#pragma once
// A local HTTP proxy that serves CONNECT only, to loopback targets only, and
// records every target it was asked for ("host:port").

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "support/loopback_server.h"

namespace vorn::test {

class ConnectProxy {
public:
    ConnectProxy();
    ~ConnectProxy();
    ConnectProxy(const ConnectProxy&) = delete;
    ConnectProxy& operator=(const ConnectProxy&) = delete;

    // "http://127.0.0.1:PORT"
    std::string url() const;
    std::vector<std::string> targets() const;

private:
    void serve(int fd);

    mutable std::mutex mutex_;
    std::vector<std::string> targets_;
    std::unique_ptr<LoopbackServer> listener_;
};

}  // namespace vorn::test
