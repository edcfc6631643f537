#pragma once
// A TCP listener on 127.0.0.1 with a random port that hands every accepted
// connection to a handler on a thread of its own. stop() (or the destructor)
// wakes every waiting handler, shuts the open connections down and joins
// every thread.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

namespace vorn::test {

class LoopbackServer {
public:
    // `handle(fd)` serves one connection; the socket is closed after it returns.
    explicit LoopbackServer(std::function<void(int fd)> handle);
    ~LoopbackServer();
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    std::uint16_t port() const { return port_; }
    int connections() const { return connections_.load(); }
    void stop();

    // For handlers: waits `delay`; false when the server stops first.
    bool wait(std::chrono::milliseconds delay);
    // For handlers: waits until `fd` can be read (data or its end); false
    // when the server stops first.
    bool wait_readable(int fd);

private:
    void accept_loop();

    std::function<void(int)> handle_;
    int listener_ = -1;
    std::uint16_t port_ = 0;
    std::atomic<int> connections_{0};
    std::atomic<bool> stopping_{false};
    std::mutex mutex_;
    std::condition_variable wake_;
    std::set<int> open_;
    std::vector<std::thread> workers_;
    std::thread acceptor_;
};

// Reads until the end of an HTTP head ("\r\n\r\n") with `read`, which
// returns the bytes read (0 or less at the end). The head, or empty when the
// stream ended first.
std::string read_http_head(const std::function<long(char*, std::size_t)>& read);

// A port on 127.0.0.1 that nothing listens on (bound once, then released).
std::uint16_t closed_port();

}  // namespace vorn::test
