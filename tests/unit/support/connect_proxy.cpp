#include "support/connect_proxy.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <string_view>

namespace vorn::test {

namespace {

void send_all(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t sent = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (sent <= 0) return;
        bytes.remove_prefix(static_cast<std::size_t>(sent));
    }
}

// A connection to 127.0.0.1:port, or -1.
int connect_loopback(std::uint16_t port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Copies bytes both ways until one side ends or the server stops.
void relay(int a, int b, LoopbackServer& server) {
    char buffer[16384];
    for (;;) {
        pollfd entries[2] = {{a, POLLIN, 0}, {b, POLLIN, 0}};
        if (!server.wait(std::chrono::milliseconds(0))) return;
        if (::poll(entries, 2, 20) <= 0) continue;
        for (int i = 0; i < 2; ++i) {
            if (entries[i].revents == 0) continue;
            const int from = i == 0 ? a : b;
            const int to = i == 0 ? b : a;
            const ssize_t got = ::recv(from, buffer, sizeof buffer, 0);
            if (got <= 0) return;
            send_all(to, std::string_view(buffer, static_cast<std::size_t>(got)));
        }
    }
}

}  // namespace

ConnectProxy::ConnectProxy() {
    listener_ = std::make_unique<LoopbackServer>([this](int fd) { serve(fd); });
}

ConnectProxy::~ConnectProxy() { listener_->stop(); }

std::string ConnectProxy::url() const { return "http://127.0.0.1:" + std::to_string(listener_->port()); }

std::vector<std::string> ConnectProxy::targets() const {
    std::lock_guard lock(mutex_);
    return targets_;
}

void ConnectProxy::serve(int fd) {
    const std::string head = read_http_head([&](char* buffer, std::size_t size) -> long {
        return ::recv(fd, buffer, size, 0);
    });
    // "CONNECT host:port HTTP/1.1"
    const std::string_view line = std::string_view(head).substr(0, head.find("\r\n"));
    const auto first = line.find(' ');
    const auto second = line.find(' ', first + 1);
    if (head.empty() || line.substr(0, first) != "CONNECT" || second == std::string_view::npos) {
        send_all(fd, "HTTP/1.1 405 Method Not Allowed\r\nContent-Length: 0\r\n\r\n");
        return;
    }
    const std::string target(line.substr(first + 1, second - first - 1));
    {
        std::lock_guard lock(mutex_);
        targets_.push_back(target);
    }
    const auto colon = target.rfind(':');
    const std::string host = target.substr(0, colon);
    const int port = colon == std::string::npos ? 0 : std::atoi(target.c_str() + colon + 1);
    // Loopback only: the tests never reach another machine.
    const bool loopback = host == "127.0.0.1" || host == "localhost";
    const int upstream = loopback && port > 0 && port < 65536 ? connect_loopback(static_cast<std::uint16_t>(port)) : -1;
    if (upstream < 0) {
        send_all(fd, "HTTP/1.1 502 Bad Gateway\r\nContent-Length: 0\r\n\r\n");
        return;
    }
    send_all(fd, "HTTP/1.1 200 Connection established\r\n\r\n");
    const std::size_t end = head.find("\r\n\r\n") + 4;
    if (end < head.size()) send_all(upstream, std::string_view(head).substr(end));
    relay(fd, upstream, *listener_);
    ::close(upstream);
}

}  // namespace vorn::test
