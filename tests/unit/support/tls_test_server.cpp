/*
 * Serves HTTPS on a LoopbackServer, where each connection runs serve() on its own thread. serve()
 * copies the current reply under the mutex, completes the TLS handshake with the test's
 * certificate, reads one request head and records it with the ALPN names the client sent. It then
 * acts according to the reply mode. The ALPN callback stores the offered names in a thread-local
 * vector because the handshake runs on the worker thread; serve() clears the vector before
 * accepting and reads it afterwards. requests() and reply_with() share the mutex with the workers.
 */
#include "support/tls_test_server.h"

#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>

#include <algorithm>
#include <cctype>
#include <sstream>
#include <stdexcept>

namespace vorn::test {

namespace {

// The protocols offered by the client whose handshake runs on this thread.
thread_local std::vector<std::string> offered_protocols;

// Walks the wire-format list of length-prefixed names; e.g. bytes 2 'h' '2' 8 'http/1.1' yield
// {"h2","http/1.1"} and choose offset 3. Only http/1.1 is accepted; otherwise NOACK lets the
// handshake continue without ALPN.
int select_protocol(SSL*, const unsigned char** out, unsigned char* out_length, const unsigned char* in,
                    unsigned int in_length, void*) {
    offered_protocols.clear();
    int chosen = -1;
    for (unsigned int at = 0; at < in_length;) {
        const unsigned int length = in[at];
        // min clamps a length byte that runs past the list end, so the name is cut at the end of
        // the buffer.
        const std::string name(reinterpret_cast<const char*>(in) + at + 1, std::min(length, in_length - at - 1));
        if (name == "http/1.1") chosen = static_cast<int>(at);
        offered_protocols.push_back(name);
        at += 1 + length;
    }
    if (chosen < 0) return SSL_TLSEXT_ERR_NOACK;
    *out = in + chosen + 1;
    *out_length = in[chosen];
    return SSL_TLSEXT_ERR_OK;
}

std::string lower(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

ReceivedRequest parse_request(const std::string& head) {
    ReceivedRequest request;
    std::istringstream lines(head);
    std::string line;
    std::getline(lines, line);
    // Header lines end in CRLF and getline strips only the LF, so the CR is removed here.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    request.request_line = line;
    while (std::getline(lines, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty()) break;
        const auto colon = line.find(':');
        // Lines without a colon are skipped; only leading spaces are trimmed from values, and
        // names keep their case as sent.
        if (colon == std::string::npos) continue;
        std::string value = line.substr(colon + 1);
        value.erase(0, value.find_first_not_of(' '));
        request.headers.emplace_back(line.substr(0, colon), value);
    }
    return request;
}

void write_all(SSL* ssl, const std::string& bytes) {
    std::size_t written = 0;
    while (written < bytes.size()) {
        const int sent = SSL_write(ssl, bytes.data() + written, static_cast<int>(bytes.size() - written));
        // Stops at the first failed write, e.g. after the client has closed; the remaining bytes
        // are dropped.
        if (sent <= 0) return;
        written += static_cast<std::size_t>(sent);
    }
}

std::string head_of(const ServerReply& reply, std::size_t announced_length) {
    std::string head = "HTTP/1.1 " + std::to_string(reply.status) + " Test\r\n";
    bool has_length = false;
    for (const auto& [name, value] : reply.headers) {
        head += name + ": " + value + "\r\n";
        // Any test-supplied Content-Length or Transfer-Encoding header, in any case, suppresses
        // the generated Content-Length, so the test's own framing is sent as given.
        has_length = has_length || lower(name) == "content-length" || lower(name) == "transfer-encoding";
    }
    // announced_length may exceed the body; StallBody passes the body size plus 4096, so the
    // client waits for bytes that never come.
    if (!has_length) head += "Content-Length: " + std::to_string(announced_length) + "\r\n";
    head += "Connection: close\r\n\r\n";
    return head;
}

}  // namespace

// Both names are lowercased for each header, so "Accept" matches "accept".
std::vector<std::string> ReceivedRequest::values(std::string_view name) const {
    std::vector<std::string> found;
    for (const auto& [key, value] : headers) {
        if (lower(key) == lower(name)) found.push_back(value);
    }
    return found;
}

SSL_CTX* new_server_context(const IssuedCertificate& certificate) {
    SSL_CTX* context = SSL_CTX_new(TLS_server_method());
    if (context == nullptr) throw std::runtime_error("SSL_CTX_new");
    // The PEM texts are parsed back into objects; the context holds its own references to them, so
    // the local copies are freed in both outcomes.
    BIO* cert_bio = BIO_new_mem_buf(certificate.cert_pem.data(), static_cast<int>(certificate.cert_pem.size()));
    X509* cert = PEM_read_bio_X509(cert_bio, nullptr, nullptr, nullptr);
    BIO_free(cert_bio);
    BIO* key_bio = BIO_new_mem_buf(certificate.key_pem.data(), static_cast<int>(certificate.key_pem.size()));
    EVP_PKEY* key = PEM_read_bio_PrivateKey(key_bio, nullptr, nullptr, nullptr);
    BIO_free(key_bio);
    const bool loaded = cert && key && SSL_CTX_use_certificate(context, cert) == 1 &&
                        SSL_CTX_use_PrivateKey(context, key) == 1;
    X509_free(cert);
    EVP_PKEY_free(key);
    if (!loaded) {
        SSL_CTX_free(context);
        throw std::runtime_error("test server certificate");
    }
    return context;
}

TlsTestServer::TlsTestServer(const IssuedCertificate& certificate, ServerReply reply) : reply_(std::move(reply)) {
    context_ = new_server_context(certificate);
    SSL_CTX_set_alpn_select_cb(context_, select_protocol, nullptr);
    // The listener is created last, after the context and callback exist, because its accept
    // thread may call serve() at once.
    listener_ = std::make_unique<LoopbackServer>([this](int fd) { serve(fd); });
}

TlsTestServer::~TlsTestServer() {
    // Stopping the listener first joins every worker still using context_ before the context is
    // freed.
    listener_->stop();
    SSL_CTX_free(context_);
}

std::string TlsTestServer::origin() const { return "https://127.0.0.1:" + std::to_string(port()) + "/"; }

std::vector<ReceivedRequest> TlsTestServer::requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

void TlsTestServer::reply_with(ServerReply reply) {
    std::lock_guard lock(mutex_);
    reply_ = std::move(reply);
}

void TlsTestServer::serve(int fd) {
    SSL* ssl = SSL_new(context_);
    if (ssl == nullptr) return;
    SSL_set_fd(ssl, fd);
    // The reply is copied when the connection starts, so reply_with() affects only later
    // connections.
    const ServerReply reply = [&] {
        std::lock_guard lock(mutex_);
        return reply_;
    }();
    // Cleared so a client that sends no ALPN is recorded with an empty list.
    offered_protocols.clear();
    if (SSL_accept(ssl) != 1) {
        SSL_free(ssl);
        ERR_clear_error();
        return;
    }
    if (reply.mode == ServerReply::Mode::CloseAfterHandshake) {
        SSL_shutdown(ssl);
        SSL_free(ssl);
        return;
    }
    const std::string head = read_http_head([&](char* buffer, std::size_t size) -> long {
        return SSL_read(ssl, buffer, static_cast<int>(size));
    });
    // An empty head means the stream ended before a complete head; nothing is recorded, but the
    // reply mode still runs.
    if (!head.empty()) {
        ReceivedRequest request = parse_request(head);
        request.alpn_offered = offered_protocols;
        std::lock_guard lock(mutex_);
        requests_.push_back(std::move(request));
    }
    switch (reply.mode) {
        case ServerReply::Mode::Answer:
            // wait() returns false when the server stops during head_delay, and then nothing is
            // written.
            if (listener_->wait(reply.head_delay)) {
                write_all(ssl, head_of(reply, reply.body.size()));
                write_all(ssl, reply.body);
                SSL_shutdown(ssl);
            }
            break;
        case ServerReply::Mode::StallBody:
            if (listener_->wait(reply.head_delay)) {
                write_all(ssl, head_of(reply, reply.body.size() + 4096));
                write_all(ssl, reply.body);
                // Blocks until the client sends more data or closes, or the server stops.
                listener_->wait_readable(fd);  // until the client gives up
            }
            break;
        case ServerReply::Mode::Silent:
            listener_->wait_readable(fd);
            break;
        case ServerReply::Mode::CloseAfterHandshake:
            break;
    }
    SSL_free(ssl);
    // Empties this thread's OpenSSL error queue so errors from this connection do not show up
    // later.
    ERR_clear_error();
}

// E.g. ("x", true, false) gives {"service":"x","reachable":true,"backend_reachable":false}; the
// service name is inserted without JSON escaping.
std::string discovery_body(std::string_view service, bool reachable, bool backend_reachable) {
    return std::string(R"({"service":")") + std::string(service) + R"(","reachable":)" + (reachable ? "true" : "false") +
           R"(,"backend_reachable":)" + (backend_reachable ? "true" : "false") + "}";
}

}  // namespace vorn::test
