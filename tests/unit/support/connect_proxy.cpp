/*
 * A CONNECT-only proxy for tests, plain or over TLS. The LoopbackServer calls serve for each
 * accepted connection. serve does the TLS handshake when a context exists, reads the request head,
 * records any CONNECT target under the mutex and opens a plain TCP connection to a loopback
 * target. It then answers 200, 405 or 502, and relay copies bytes both ways until a side ends or
 * the server stops. Peer hides whether a side is read and written through SSL or raw recv/send, so
 * relay treats both ends alike.
 */
#include "support/connect_proxy.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <openssl/err.h>
#include <openssl/ssl.h>

#include <cstdlib>
#include <string_view>

#include "support/tls_test_server.h"

namespace vorn::test {

namespace {

// One end of the relay: a socket, spoken to over TLS when `ssl` is set.
struct Peer {
    int fd = -1;
    SSL* ssl = nullptr;

    // Returns the byte count, or zero or less on end of stream or error, from SSL_read when TLS is
    // set and recv otherwise.
    long receive(char* buffer, std::size_t size) const {
        if (ssl != nullptr) return SSL_read(ssl, buffer, static_cast<int>(size));
        return ::recv(fd, buffer, size, 0);
    }
    // Loops over partial writes and gives up silently on the first error. MSG_NOSIGNAL makes a
    // closed peer return an error instead of raising SIGPIPE.
    void send_all(std::string_view bytes) const {
        while (!bytes.empty()) {
            const long sent = ssl != nullptr ? SSL_write(ssl, bytes.data(), static_cast<int>(bytes.size()))
                                             : ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
            if (sent <= 0) return;
            bytes.remove_prefix(static_cast<std::size_t>(sent));
        }
    }
    // Bytes already decrypted and waiting, which poll() does not see.
    bool buffered() const { return ssl != nullptr && SSL_pending(ssl) > 0; }
};

// A connection to 127.0.0.1:port, or -1.
int connect_loopback(std::uint16_t port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    // A failed connect closes the socket so the caller only ever owns a valid descriptor.
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Copies bytes both ways until one side ends or the server stops.
void relay(const Peer& a, const Peer& b, LoopbackServer& server) {
    char buffer[16384];
    for (;;) {
        // A zero wait only checks whether the server is stopping, and ends the relay when it is.
        if (!server.wait(std::chrono::milliseconds(0))) return;
        pollfd entries[2] = {{a.fd, POLLIN, 0}, {b.fd, POLLIN, 0}};
        // Decrypted TLS bytes already waiting make poll unnecessary, because poll cannot see them.
        // Otherwise poll waits up to 20 ms, so the stop check above runs about every 20 ms.
        const bool buffered = a.buffered() || b.buffered();
        if (!buffered && ::poll(entries, 2, 20) <= 0) continue;
        for (int i = 0; i < 2; ++i) {
            const Peer& from = i == 0 ? a : b;
            const Peer& to = i == 0 ? b : a;
            // A side is read only when poll flagged it or it has TLS bytes buffered, so the
            // receive does not block.
            if (entries[i].revents == 0 && !from.buffered()) continue;
            const long got = from.receive(buffer, sizeof buffer);
            // End or error on either side ends the relay for both.
            if (got <= 0) return;
            to.send_all(std::string_view(buffer, static_cast<std::size_t>(got)));
        }
    }
}

}  // namespace

ConnectProxy::ConnectProxy() {
    listener_ = std::make_unique<LoopbackServer>([this](int fd) { serve(fd); });
}

// context_ is set in the initializer list, before the listener exists, so serve never runs on a
// TLS proxy without its context.
ConnectProxy::ConnectProxy(const IssuedCertificate& certificate) : context_(new_server_context(certificate)) {
    listener_ = std::make_unique<LoopbackServer>([this](int fd) { serve(fd); });
}

ConnectProxy::~ConnectProxy() {
    // The listener is stopped before the context is freed, because serve uses context_.
    listener_->stop();
    SSL_CTX_free(context_);
}

std::string ConnectProxy::url() const {
    return std::string(context_ != nullptr ? "https" : "http") + "://127.0.0.1:" + std::to_string(listener_->port());
}

std::vector<std::string> ConnectProxy::targets() const {
    // targets_ is filled from serve, so it is copied under the lock.
    std::lock_guard lock(mutex_);
    return targets_;
}

void ConnectProxy::serve(int fd) {
    Peer client{fd, nullptr};
    if (context_ != nullptr) {
        client.ssl = SSL_new(context_);
        if (client.ssl == nullptr) return;
        SSL_set_fd(client.ssl, fd);
        // A failed handshake frees the SSL object and clears the error queue, so stale errors do
        // not reach later OpenSSL calls on this thread.
        if (SSL_accept(client.ssl) != 1) {
            SSL_free(client.ssl);
            ERR_clear_error();
            return;
        }
    }
    const std::string head = read_http_head([&](char* buffer, std::size_t size) { return client.receive(buffer, size); });
    // "CONNECT host:port HTTP/1.1"
    const std::string_view line = std::string_view(head).substr(0, head.find("\r\n"));
    const auto first = line.find(' ');
    const auto second = line.find(' ', first + 1);
    // An empty head (the client sent nothing) or any other method is answered 405.
    const bool connect = !head.empty() && line.substr(0, first) == "CONNECT" && second != std::string_view::npos;
    const std::string target = connect ? std::string(line.substr(first + 1, second - first - 1)) : "";
    // Every CONNECT target is recorded, including ones that will be refused with 502.
    if (connect) {
        std::lock_guard lock(mutex_);
        targets_.push_back(target);
    }
    const auto colon = target.rfind(':');
    const std::string host = target.substr(0, colon);
    // With no colon, the port is 0 and host is the whole target, which leads to 502. A non-numeric
    // port also gives 0 through atoi.
    const int port = colon == std::string::npos ? 0 : std::atoi(target.c_str() + colon + 1);
    // Loopback only: the tests never reach another machine.
    const bool loopback = host == "127.0.0.1" || host == "localhost";
    // The port is range-checked before it is narrowed to 16 bits.
    const int upstream = connect && loopback && port > 0 && port < 65536
                             ? connect_loopback(static_cast<std::uint16_t>(port))
                             : -1;
    if (!connect) {
        client.send_all("HTTP/1.1 405 Method Not Allowed\r\nContent-Length: 0\r\n\r\n");
    } else if (upstream < 0) {
        client.send_all("HTTP/1.1 502 Bad Gateway\r\nContent-Length: 0\r\n\r\n");
    } else {
        client.send_all("HTTP/1.1 200 Connection established\r\n\r\n");
        const Peer server{upstream, nullptr};
        // Bytes the client sent after the blank line may have been read along with the head, so
        // they are forwarded upstream first rather than lost.
        const std::size_t end = head.find("\r\n\r\n") + 4;
        if (end < head.size()) server.send_all(std::string_view(head).substr(end));
        relay(client, server, *listener_);
        ::close(upstream);
    }
    // Only the SSL object is freed here; the client's descriptor is not closed in this function.
    if (client.ssl != nullptr) {
        SSL_free(client.ssl);
        ERR_clear_error();
    }
}

}  // namespace vorn::test
