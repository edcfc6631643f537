#include "net/probe_client.h"

#include <openssl/ssl.h>

#include <limits>
#include <mutex>

namespace vorn::net {

namespace {

using Clock = std::chrono::steady_clock;

CURLcode global_init() {
    static std::once_flag once;
    static CURLcode result = CURLE_OK;
    std::call_once(once, [] { result = curl_global_init(CURL_GLOBAL_DEFAULT); });
    return result;
}

struct EasyDeleter {
    void operator()(CURL* easy) const { curl_easy_cleanup(easy); }
};
struct ListDeleter {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
struct UrlDeleter {
    void operator()(CURLU* url) const { curl_url_cleanup(url); }
};

}  // namespace

struct ProbeClient::State {
    CertificateStore roots;  // the client's own, shared by the TLS contexts of its connection
    std::unique_ptr<CURL, EasyDeleter> easy;
    std::unique_ptr<curl_slist, ListDeleter> headers;
    std::unique_ptr<CURLU, UrlDeleter> target;
    Clock::time_point head_at;
    bool head_arrived = false;
    std::string body;
};

namespace {

// Each header line of each answer; a blank line ends a head, and the head of
// a final answer (not 1xx) is the one the latency is measured to. Proxy
// CONNECT answers do not come here (CURLOPT_SUPPRESS_CONNECT_HEADERS).
std::size_t on_header(char* data, std::size_t size, std::size_t count, void* user) {
    auto* state = static_cast<ProbeClient::State*>(user);
    const std::size_t length = size * count;
    const std::string_view line(data, length);
    if (!state->head_arrived && (line == "\r\n" || line == "\n")) {
        long status = 0;
        curl_easy_getinfo(state->easy.get(), CURLINFO_RESPONSE_CODE, &status);
        if (status >= 200) {
            state->head_at = Clock::now();
            state->head_arrived = true;
        }
    }
    return length;
}

std::size_t on_body(char* data, std::size_t size, std::size_t count, void* user) {
    auto* state = static_cast<ProbeClient::State*>(user);
    const std::size_t length = size * count;
    if (length > MAX_DISCOVERY_BODY - state->body.size()) return 0;  // ends the transfer: CURLE_WRITE_ERROR
    state->body.append(data, length);
    return length;
}

// libcurl's hook on each new TLS context, the server's and a TLS proxy's
// alike: the context verifies against the client's store of roots in place
// of the empty one libcurl made. libcurl loads nothing into either (it has no
// CA file, directory or blob) but may set its verification flags on the
// store in use, which is why each client has a store of its own.
CURLcode use_roots(CURL*, void* ssl_context, void* roots) {
    SSL_CTX_set1_cert_store(static_cast<SSL_CTX*>(ssl_context), static_cast<X509_STORE*>(roots));
    return CURLE_OK;
}

// Sets every option; false at the first one libcurl refuses.
bool configure(ProbeClient::State& state, const ProbeClientConfig& config, std::uint64_t time_limit_secs) {
    CURL* easy = state.easy.get();
    const ProxyChoice proxy = proxy_from_environment(config.environment);
    const long limit_ms = curl_time_limit_ms(time_limit_secs);
    const std::string user_agent(PROBE_USER_AGENT);

    // The request: GET over HTTPS, HTTP/1.1 only, no redirect followed, the
    // one Accept header in place of libcurl's own.
    bool ok = curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L) == CURLE_OK;
    ok = ok && curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "https") == CURLE_OK;
    ok = ok && curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L) == CURLE_OK;
    ok = ok && curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L) == CURLE_OK;
    ok = ok && curl_easy_setopt(easy, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1)) == CURLE_OK;
    ok = ok && curl_easy_setopt(easy, CURLOPT_USERAGENT, user_agent.c_str()) == CURLE_OK;
    ok = ok && curl_easy_setopt(easy, CURLOPT_HTTPHEADER, state.headers.get()) == CURLE_OK;

    // One total time limit over everything; the connection has none of its own.
    ok = ok && curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, limit_ms) == CURLE_OK;
    ok = ok && curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, limit_ms) == CURLE_OK;

    // TLS 1.2 or later, peer and host name verified against the given roots
    // only: no CA file, no CA directory, so the system store is never read;
    // the roots come in through use_roots, already parsed. No TLS session and
    // no CA store is kept for a later connection.
    const long tls = static_cast<long>(CURL_SSLVERSION_TLSv1_2);  // and any later version
    ok = ok && curl_easy_setopt(easy, CURLOPT_SSLVERSION, tls) == CURLE_OK;
    ok = ok && curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L) == CURLE_OK;
    ok = ok && curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L) == CURLE_OK;
    ok = ok && curl_easy_setopt(easy, CURLOPT_CAINFO, nullptr) == CURLE_OK;
    ok = ok && curl_easy_setopt(easy, CURLOPT_CAPATH, nullptr) == CURLE_OK;
    ok = ok && curl_easy_setopt(easy, CURLOPT_SSL_CTX_FUNCTION, use_roots) == CURLE_OK;
    ok = ok && curl_easy_setopt(easy, CURLOPT_SSL_CTX_DATA, state.roots.get()) == CURLE_OK;
    ok = ok && curl_easy_setopt(easy, CURLOPT_SSL_SESSIONID_CACHE, 0L) == CURLE_OK;
    ok = ok && curl_easy_setopt(easy, CURLOPT_CA_CACHE_TIMEOUT, 0L) == CURLE_OK;

    // A fresh connection, closed after the request.
    ok = ok && curl_easy_setopt(easy, CURLOPT_FRESH_CONNECT, 1L) == CURLE_OK;
    ok = ok && curl_easy_setopt(easy, CURLOPT_FORBID_REUSE, 1L) == CURLE_OK;

    // The proxy exactly as chosen from the environment ("" for none keeps
    // libcurl from reading the environment itself), verified like the server
    // when it speaks TLS: use_roots gives its TLS context the same roots.
    ok = ok && curl_easy_setopt(easy, CURLOPT_PROXY, proxy.proxy.c_str()) == CURLE_OK;
    ok = ok && curl_easy_setopt(easy, CURLOPT_NOPROXY, proxy.no_proxy.c_str()) == CURLE_OK;
    ok = ok && curl_easy_setopt(easy, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L) == CURLE_OK;
    ok = ok && curl_easy_setopt(easy, CURLOPT_PROXY_SSLVERSION, tls) == CURLE_OK;
    ok = ok && curl_easy_setopt(easy, CURLOPT_PROXY_SSL_VERIFYPEER, 1L) == CURLE_OK;
    ok = ok && curl_easy_setopt(easy, CURLOPT_PROXY_SSL_VERIFYHOST, 2L) == CURLE_OK;
    ok = ok && curl_easy_setopt(easy, CURLOPT_PROXY_CAINFO, nullptr) == CURLE_OK;
    ok = ok && curl_easy_setopt(easy, CURLOPT_PROXY_CAPATH, nullptr) == CURLE_OK;

    ok = ok && curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, on_header) == CURLE_OK;
    ok = ok && curl_easy_setopt(easy, CURLOPT_HEADERDATA, &state) == CURLE_OK;
    ok = ok && curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, on_body) == CURLE_OK;
    ok = ok && curl_easy_setopt(easy, CURLOPT_WRITEDATA, &state) == CURLE_OK;
    return ok;
}

}  // namespace

core::Result<ProbeClient> ProbeClient::build(const ProbeClientConfig& config, std::uint64_t time_limit_secs) {
    static constexpr std::string_view UNAVAILABLE = "libcurl indisponible";
    if (global_init() != CURLE_OK || config.roots.empty() || !config.environment) return core::fail(UNAVAILABLE);
    auto state = std::make_unique<State>();
    state->roots = config.roots.make_store();
    if (!state->roots) return core::fail(UNAVAILABLE);
    state->easy.reset(curl_easy_init());
    if (!state->easy) return core::fail(UNAVAILABLE);
    const std::string accept = "Accept: " + std::string(PROBE_ACCEPT);
    state->headers.reset(curl_slist_append(nullptr, accept.c_str()));
    if (!state->headers) return core::fail(UNAVAILABLE);
    if (!configure(*state, config, time_limit_secs)) return core::fail(UNAVAILABLE);
    return ProbeClient(std::move(state));
}

ProbeClient::ProbeClient(std::unique_ptr<State> state) : state_(std::move(state)) {}
ProbeClient::~ProbeClient() = default;
ProbeClient::ProbeClient(ProbeClient&&) noexcept = default;
ProbeClient& ProbeClient::operator=(ProbeClient&&) noexcept = default;

core::Status ProbeClient::set_target(const core::Url& discovery_url) {
    static constexpr std::string_view REFUSED = "adresse refusée par libcurl";
    state_->target.reset(curl_url());
    if (!state_->target) return core::fail(REFUSED);
    const std::string href = discovery_url.href();
    if (curl_url_set(state_->target.get(), CURLUPART_URL, href.c_str(), 0) != CURLUE_OK) return core::fail(REFUSED);
    if (curl_easy_setopt(state_->easy.get(), CURLOPT_CURLU, state_->target.get()) != CURLE_OK) {
        return core::fail(REFUSED);
    }
    return core::ok();
}

Exchange ProbeClient::perform() {
    CURL* easy = state_->easy.get();
    const Clock::time_point start = Clock::now();
    const CURLcode code = curl_easy_perform(easy);

    Exchange exchange;
    exchange.head_arrived = state_->head_arrived;
    if (exchange.head_arrived) {
        curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &exchange.status);
        exchange.latency_ms = whole_milliseconds(state_->head_at - start);
    }
    exchange.body_complete = code == CURLE_OK;
    exchange.body = std::move(state_->body);
    exchange.failure.code = code;
    curl_easy_getinfo(easy, CURLINFO_OS_ERRNO, &exchange.failure.os_errno);
    curl_off_t tls_done = 0;
    curl_easy_getinfo(easy, CURLINFO_APPCONNECT_TIME_T, &tls_done);
    exchange.failure.tls_established = tls_done > 0;
    return exchange;
}

std::uint64_t whole_milliseconds(std::chrono::nanoseconds elapsed) {
    if (elapsed.count() <= 0) return 0;
    return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
}

long curl_time_limit_ms(std::uint64_t time_limit_secs) {
    constexpr std::uint64_t MAX_SECS = static_cast<std::uint64_t>(std::numeric_limits<long>::max()) / 1000;
    if (time_limit_secs == 0) return 1;
    if (time_limit_secs > MAX_SECS) return static_cast<long>(MAX_SECS * 1000);
    return static_cast<long>(time_limit_secs * 1000);
}

}  // namespace vorn::net
