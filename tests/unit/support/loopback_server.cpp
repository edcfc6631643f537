#include "support/loopback_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <csignal>
#include <stdexcept>
#include <string>

namespace vorn::test {

namespace {

constexpr int POLL_MS = 20;

// Binds port 0 so the kernel picks a free port, then reads the chosen port back with getsockname
// into `port`; throws when socket, bind or listen fails.
int listen_on_loopback(std::uint16_t& port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) throw std::runtime_error("socket");
    const int on = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(fd, 64) != 0) {
        ::close(fd);
        throw std::runtime_error("bind/listen on 127.0.0.1");
    }
    socklen_t length = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    port = ntohs(address.sin_port);
    return fd;
}

}  // namespace

LoopbackServer::LoopbackServer(std::function<void(int fd)> handle) : handle_(std::move(handle)) {
    // A peer that hangs up must not end the test process.
    std::signal(SIGPIPE, SIG_IGN);
    listener_ = listen_on_loopback(port_);
    acceptor_ = std::thread([this] { accept_loop(); });
}

LoopbackServer::~LoopbackServer() { stop(); }

void LoopbackServer::stop() {
    // exchange lets only the first call run, so the destructor after an explicit stop() does
    // nothing.
    if (stopping_.exchange(true)) return;
    {
        std::lock_guard lock(mutex_);
        for (int fd : open_) ::shutdown(fd, SHUT_RDWR);
    }
    wake_.notify_all();
    if (acceptor_.joinable()) acceptor_.join();
    std::vector<std::thread> workers;
    {
        std::lock_guard lock(mutex_);
        // The workers are swapped out under the lock and joined without it, because each finishing
        // worker takes the mutex to erase its fd; joining while holding the lock would deadlock.
        workers.swap(workers_);
    }
    for (std::thread& worker : workers) worker.join();
    ::close(listener_);
}

bool LoopbackServer::wait(std::chrono::milliseconds delay) {
    std::unique_lock lock(mutex_);
    // wait_for with a predicate returns true once stopping_ is set, so the negation is true only
    // when the whole delay passed.
    return !wake_.wait_for(lock, delay, [this] { return stopping_.load(); });
}

bool LoopbackServer::wait_readable(int fd) {
    while (!stopping_.load()) {
        pollfd entry{fd, POLLIN, 0};
        if (::poll(&entry, 1, POLL_MS) > 0) return true;
    }
    return false;
}

void LoopbackServer::accept_loop() {
    while (!stopping_.load()) {
        pollfd entry{listener_, POLLIN, 0};
        // The timed poll lets the loop notice stopping_ within about POLL_MS instead of blocking
        // inside accept.
        if (::poll(&entry, 1, POLL_MS) <= 0) continue;
        const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) continue;
        ++connections_;
        std::lock_guard lock(mutex_);
        open_.insert(fd);
        // The worker closes fd only after erasing it from open_ under the lock, so stop() never
        // shuts down a number that was already closed and reused.
        workers_.emplace_back([this, fd] {
            handle_(fd);
            std::lock_guard done(mutex_);
            open_.erase(fd);
            ::close(fd);
        });
    }
}

std::string read_http_head(const std::function<long(char*, std::size_t)>& read) {
    std::string head;
    char buffer[4096];
    // Searches the whole accumulated text, so a terminator split across two reads is still found;
    // any bytes after it stay in the returned head.
    while (head.find("\r\n\r\n") == std::string::npos) {
        const long got = read(buffer, sizeof buffer);
        if (got <= 0) return {};
        head.append(buffer, static_cast<std::size_t>(got));
    }
    return head;
}

// The port was free when bound; once it is closed nothing listens there, so connections to it are
// refused unless another socket takes it.
std::uint16_t closed_port() {
    std::uint16_t port = 0;
    ::close(listen_on_loopback(port));
    return port;
}

}  // namespace vorn::test
