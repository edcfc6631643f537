/*
 * Runs a TLS server on an ephemeral loopback port for tests. The constructor generates a fresh CA
 * and a server certificate, writes the CA as PEM, binds and listens, then starts one thread. That
 * thread serves connections one after another: accept, handshake, read the head, parse, record,
 * ask the handler, write the answer and optionally stall. Stopping goes through the atomic
 * stopping_ flag, which wait_for checks every 50 ms. The destructor joins the thread before
 * closing the listener and freeing the context. requests() copies the record under the mutex
 * because the serving thread appends to it.
 */
#pragma once
// A small HTTPS server on 127.0.0.1 for the update client's tests: its own
// test CA (written to a PEM file that SSL_CERT_FILE can name), a server
// certificate for 127.0.0.1 and localhost, one connection at a time, every
// request recorded, every answer made by the test's handler.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include <atomic>
#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "support/scratch_dir.h"

namespace vorn::test {

// Built from the head only; a request body is never read.
struct HttpRequest {
    std::string method;
    std::string target;                         // path and query, as sent
    std::map<std::string, std::string> headers;  // names in lower case
};

struct HttpResponse {
    int status = 200;
    std::string reason = "OK";
    // Written in order, before the Content-Length and Connection headers that answer adds itself.
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    // Sent as a Content-Length header; by default the body's length.
    std::optional<std::size_t> content_length;
    // After the head and the body, keep the connection open without sending
    // more, until the client leaves or the server stops.
    bool stall = false;
};

// Requests to the test server never go through a proxy of the environment.
struct NoProxyForLoopback {
    // Both spellings are set, each to the two names the server certificate covers.
    EnvVar lower{"no_proxy", "127.0.0.1,localhost"};
    EnvVar upper{"NO_PROXY", "127.0.0.1,localhost"};
};

inline HttpResponse http_response(int status, std::string reason, std::string body,
                                  std::vector<std::pair<std::string, std::string>> headers = {}) {
    HttpResponse response;
    response.status = status;
    response.reason = std::move(reason);
    response.body = std::move(body);
    response.headers = std::move(headers);
    return response;
}

class HttpsTestServer {
public:
    using Handler = std::function<HttpResponse(const HttpRequest&)>;

    // Certificates and context are made before the thread starts, and the port is read back before
    // serve can run. Any failure throws from the constructor.
    HttpsTestServer(const std::filesystem::path& dir, Handler handler) : handler_(std::move(handler)) {
        // A client that hangs up mid-answer must not end the test process.
        std::signal(SIGPIPE, SIG_IGN);
        make_certificates(dir);
        listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // Port 0 lets the kernel choose a free port; getsockname reads it back into port_.
        address.sin_port = 0;
        socklen_t size = sizeof address;
        if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::listen(listener_, 16) != 0 || ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
            throw std::runtime_error("test server: cannot listen on 127.0.0.1");
        }
        port_ = ntohs(address.sin_port);
        thread_ = std::thread([this] { serve(); });
    }

    ~HttpsTestServer() {
        // serve notices the flag within one 50 ms poll. The listener is closed only after the
        // join, so the thread never polls a closed descriptor.
        stopping_ = true;
        thread_.join();
        ::close(listener_);
        SSL_CTX_free(context_);
    }
    HttpsTestServer(const HttpsTestServer&) = delete;
    HttpsTestServer& operator=(const HttpsTestServer&) = delete;

    int port() const { return port_; }
    // "https://127.0.0.1:PORT"
    std::string origin() const { return "https://127.0.0.1:" + std::to_string(port_); }
    // The test CA's certificate (PEM file), for SSL_CERT_FILE.
    const std::filesystem::path& ca_file() const { return ca_file_; }

    std::vector<HttpRequest> requests() const {
        std::lock_guard lock(mutex_);
        return requests_;
    }

private:
    using Key = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;
    using Cert = std::unique_ptr<X509, decltype(&X509_free)>;

    // The context names both issuer and subject so that extensions can refer to them, with no
    // configuration database. X509_add_ext copies the extension, so the local one is freed.
    static void add_extension(X509* cert, X509* issuer, int nid, const char* value) {
        X509V3_CTX ctx;
        X509V3_set_ctx_nodb(&ctx);
        X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
        X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
        if (extension == nullptr) throw std::runtime_error("test server: bad certificate extension");
        X509_add_ext(cert, extension, -1);
        X509_EXTENSION_free(extension);
    }

    // With a null issuer, the certificate is self-signed, its issuer name being its own subject.
    // Version value 2 means X.509 v3. Validity runs from one hour back (-3600 s) to one day ahead
    // (86400 s).
    static Cert make_cert(EVP_PKEY* key, const char* name, X509* issuer, EVP_PKEY* issuer_key, long serial) {
        Cert cert(X509_new(), X509_free);
        X509_set_version(cert.get(), 2);
        ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), serial);
        X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
        X509_gmtime_adj(X509_getm_notAfter(cert.get()), 86400);
        X509_set_pubkey(cert.get(), key);
        X509_NAME* subject = X509_get_subject_name(cert.get());
        X509_NAME_add_entry_by_txt(subject, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(name), -1, -1, 0);
        X509* signer = issuer != nullptr ? issuer : cert.get();
        X509_set_issuer_name(cert.get(), X509_get_subject_name(signer));
        if (issuer == nullptr) {
            add_extension(cert.get(), signer, NID_basic_constraints, "critical,CA:TRUE");
            add_extension(cert.get(), signer, NID_key_usage, "critical,keyCertSign,cRLSign");
        } else {
            add_extension(cert.get(), signer, NID_basic_constraints, "critical,CA:FALSE");
            add_extension(cert.get(), signer, NID_ext_key_usage, "serverAuth");
            add_extension(cert.get(), signer, NID_subject_alt_name, "IP:127.0.0.1,DNS:localhost");
        }
        if (X509_sign(cert.get(), issuer_key, EVP_sha256()) == 0) throw std::runtime_error("test server: cannot sign");
        return cert;
    }

    void make_certificates(const std::filesystem::path& dir) {
        // Two separate P-256 keys: the CA key signs both certificates, and the server key is the
        // one served.
        Key ca_key(EVP_EC_gen("P-256"), EVP_PKEY_free);
        Key server_key(EVP_EC_gen("P-256"), EVP_PKEY_free);
        if (!ca_key || !server_key) throw std::runtime_error("test server: cannot make keys");
        // A name of its own, so that no other test CA passes for it.
        const std::string ca_name = "VORN Unit Test CA " + std::to_string(std::random_device()());
        Cert ca = make_cert(ca_key.get(), ca_name.c_str(), nullptr, ca_key.get(), 1);
        // Serial 1 for the CA and 2 for the server. The server certificate is signed with the CA's
        // key.
        Cert server = make_cert(server_key.get(), "127.0.0.1", ca.get(), ca_key.get(), 2);

        std::filesystem::create_directories(dir);
        // Only the CA certificate goes to disk; the server certificate and both keys stay in
        // memory.
        ca_file_ = dir / "test-ca.pem";
        FILE* out = std::fopen(ca_file_.c_str(), "w");
        if (out == nullptr) throw std::runtime_error("test server: cannot write the CA file");
        PEM_write_X509(out, ca.get());
        std::fclose(out);

        context_ = SSL_CTX_new(TLS_server_method());
        if (context_ == nullptr || SSL_CTX_use_certificate(context_, server.get()) != 1 ||
            SSL_CTX_use_PrivateKey(context_, server_key.get()) != 1) {
            throw std::runtime_error("test server: cannot set up TLS");
        }
        // Making the certificates may leave notes in this thread's error queue.
        ERR_clear_error();
    }

    // Waits until `fd` is ready for `events`; false when the server stops.
    bool wait_for(int fd, short events) const {
        // Polls in 50 ms slices so a stop request is seen quickly. An interrupted poll is retried,
        // and any other poll error ends the wait as false.
        while (!stopping_) {
            pollfd watched{fd, events, 0};
            const int ready = ::poll(&watched, 1, 50);
            if (ready > 0) return true;
            if (ready < 0 && errno != EINTR) return false;
        }
        return false;
    }

    // One connection at a time: a slow handler or a stalled answer holds back the next accept.
    void serve() {
        while (wait_for(listener_, POLLIN)) {
            const int client = ::accept(listener_, nullptr, nullptr);
            if (client < 0) continue;
            SSL* ssl = SSL_new(context_);
            SSL_set_fd(ssl, client);
            // A failed handshake skips the answer but still goes through the same shutdown and
            // close.
            if (SSL_accept(ssl) == 1) answer(ssl, client);
            SSL_shutdown(ssl);
            SSL_free(ssl);
            ::close(client);
        }
    }

    // SSL_pending is checked before polling because bytes already decrypted do not make the socket
    // readable. Bytes past the blank line stay in head and are ignored by parse.
    bool read_head(SSL* ssl, int client, std::string& head) {
        char buffer[4096];
        while (head.find("\r\n\r\n") == std::string::npos) {
            if (SSL_pending(ssl) == 0 && !wait_for(client, POLLIN)) return false;
            const int n = SSL_read(ssl, buffer, sizeof buffer);
            if (n <= 0) return false;
            head.append(buffer, static_cast<std::size_t>(n));
        }
        return true;
    }

    // Example: "GET /setup.exe HTTP/1.1" gives method "GET" and target "/setup.exe", the text
    // between the first and last spaces. Header names are lower-cased, leading spaces are stripped
    // from values, a repeated name keeps its last value, and the empty line ends the loop.
    static HttpRequest parse(const std::string& head) {
        HttpRequest request;
        std::size_t line_end = head.find("\r\n");
        const std::string first = head.substr(0, line_end);
        const std::size_t space = first.find(' ');
        request.method = first.substr(0, space);
        request.target = first.substr(space + 1, first.rfind(' ') - space - 1);
        for (std::size_t at = line_end + 2; at < head.size();) {
            const std::size_t end = head.find("\r\n", at);
            if (end == std::string::npos || end == at) break;
            const std::string line = head.substr(at, end - at);
            const std::size_t colon = line.find(':');
            std::string name = line.substr(0, colon);
            for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            std::string value = line.substr(colon + 1);
            // An all-space value has no non-space position (npos), so the erase clears it
            // entirely.
            value.erase(0, value.find_first_not_of(' '));
            request.headers[name] = value;
            at = end + 2;
        }
        return request;
    }

    void answer(SSL* ssl, int client) {
        std::string head;
        if (!read_head(ssl, client, head)) return;
        const HttpRequest request = parse(head);
        {
            // The request is recorded before the handler runs, so it shows in requests() even if
            // the handler blocks.
            std::lock_guard lock(mutex_);
            requests_.push_back(request);
        }
        const HttpResponse response = handler_(request);
        std::string out = "HTTP/1.1 " + std::to_string(response.status) + " " + response.reason + "\r\n";
        for (const auto& [name, value] : response.headers) out += name + ": " + value + "\r\n";
        // An explicit content_length can differ from the body. For example, 100 with a 10-byte
        // body leaves the client waiting for 90 more bytes.
        out += "Content-Length: " + std::to_string(response.content_length.value_or(response.body.size())) + "\r\n";
        // One request per connection: serve closes the connection after each answer.
        out += "Connection: close\r\n\r\n";
        out += response.body;
        // On a blocking socket without partial-write mode, SSL_write returns only after the whole
        // answer is written or on error.
        if (SSL_write(ssl, out.data(), static_cast<int>(out.size())) <= 0) return;
        if (response.stall) {
            // Until the client gives up (or the server stops).
            char buffer[256];
            // Reads and discards until the client closes, an error occurs, or the server stops.
            while (wait_for(client, POLLIN) && SSL_read(ssl, buffer, sizeof buffer) > 0) {
            }
        }
    }

    Handler handler_;
    int listener_ = -1;
    int port_ = 0;
    SSL_CTX* context_ = nullptr;
    std::filesystem::path ca_file_;
    std::thread thread_;
    // Atomic because the destructor's thread sets it while the serving thread reads it.
    std::atomic<bool> stopping_{false};
    // Guards requests_, which the serving thread appends to and requests() copies.
    mutable std::mutex mutex_;
    std::vector<HttpRequest> requests_;
};

}  // namespace vorn::test
