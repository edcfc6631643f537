/*
 * Runs one HTTPS GET through libcurl for the update facility and reports the final status or a
 * failure. Two libcurl callbacks share one `Exchange`. The header callback records each answer's
 * status and Content-Length. At the end of the final answer's headers it stops any answer that is
 * not a success, or whose announced length is too large. The body callback passes each piece to
 * the caller's sink within the byte limit. A callback stops the transfer by returning 0 and
 * records why in `Exchange::stop`. `update_http_get` reads that reason before curl's own result
 * code, which would otherwise only report a write error.
 */
#include "net/update_http.h"

#include <algorithm>
#include <memory>
#include <mutex>

#include <curl/curl.h>
#include <openssl/err.h>
#include <openssl/ssl.h>

#include "core/text.h"

namespace vorn::net {

namespace {

// Passed as CURLOPT_MAXREDIRS; past this count curl fails the transfer.
constexpr long MAX_REDIRECTS = 10;

struct CurlDeleter {
    void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
struct HeaderListDeleter {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

bool is_success(long status) { return status >= 200 && status <= 299; }

// One exchange as it arrives: the status and announced length of the answer
// whose headers are being read, then its body.
struct Exchange {
    // Borrowed from the caller of update_http_get and used only while curl_easy_perform runs.
    const BodySink* sink = nullptr;
    std::optional<BodyLimit> limit;
    // The status of the answer whose headers are being read; 0 when its status line does not
    // parse.
    long status = 0;
    // Reset at each status line, so a redirection's Content-Length never applies to the answer
    // that follows it.
    std::optional<std::uint64_t> announced;
    std::uint64_t received = 0;
    // Why a callback returned 0. Any value other than None takes precedence over curl's result
    // code.
    enum class Stop { None, NotSuccess, OverLimit, SinkFailed } stop = Stop::None;
    std::string sink_error;
};

std::optional<std::uint64_t> whole_number(std::string_view text) {
    // Nineteen digits at most keep value * 10 + digit within 64 bits. For example, "0042" gives
    // 42, while "", "-1" and "4 2" give nullopt.
    if (text.empty() || text.size() > 19) return std::nullopt;
    std::uint64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + static_cast<std::uint64_t>(c - '0');
    }
    return value;
}

// Each header line of each answer (interim answers and followed
// redirections included), then an empty line. At the end of a final
// answer's headers: any status but a success ends the exchange before its
// body, and so does a success whose announced length is above the limit.
std::size_t receive_header(char* data, std::size_t size, std::size_t count, void* user) {
    auto* exchange = static_cast<Exchange*>(user);
    const std::size_t length = size * count;
    // Trimming removes the CRLF, so the blank line that ends the headers becomes empty.
    const std::string_view line = core::trim_white_space(std::string_view(data, length));
    if (line.starts_with("HTTP/")) {
        // "HTTP/1.1 404 Not Found", "HTTP/2 200"
        const std::size_t space = line.find(' ');
        // Takes the three characters after the first space. An unparsable code leaves status 0,
        // which the blank-line check treats as an interim answer; any body that follows is then
        // stopped as not a success.
        const std::optional<std::uint64_t> code =
            space == std::string_view::npos ? std::nullopt : whole_number(line.substr(space + 1, 3));
        exchange->status = code ? static_cast<long>(*code) : 0;
        exchange->announced.reset();
        return length;
    }
    if (!line.empty()) {
        const std::size_t colon = line.find(':');
        if (colon != std::string_view::npos &&
            core::equals_ascii_ignoring_case(core::trim_white_space(line.substr(0, colon)), "Content-Length")) {
            // A Content-Length that is not a plain number leaves `announced` empty. The running
            // count in receive_body then enforces the limit on its own.
            exchange->announced = whole_number(core::trim_white_space(line.substr(colon + 1)));
        }
        return length;
    }
    // An interim answer, or a redirection that may be followed: the next
    // answer decides.
    if (exchange->status < 200 || (exchange->status >= 300 && exchange->status <= 399)) return length;
    if (!is_success(exchange->status)) {
        exchange->stop = Exchange::Stop::NotSuccess;
        // A return other than `length` makes curl abort the transfer.
        return 0;
    }
    // For example, with a limit of 1048576 and "Content-Length: 2000000", the exchange stops
    // before any body byte arrives.
    if (exchange->limit && exchange->announced && *exchange->announced > exchange->limit->bytes) {
        exchange->stop = Exchange::Stop::OverLimit;
        return 0;
    }
    return length;
}

std::size_t receive_body(char* data, std::size_t size, std::size_t count, void* user) {
    auto* exchange = static_cast<Exchange*>(user);
    const std::size_t length = size * count;
    // The body of a redirection that was not followed.
    if (!is_success(exchange->status)) {
        exchange->stop = Exchange::Stop::NotSuccess;
        return 0;
    }
    // Checked before counting, so `received` never exceeds the limit, and exactly reaching it is
    // allowed. For example, with 1048000 bytes received, a 1000-byte piece gives 1049000, which is
    // over 1048576; none of that piece reaches the sink.
    if (exchange->limit && exchange->received + length > exchange->limit->bytes) {
        exchange->stop = Exchange::Stop::OverLimit;
        return 0;
    }
    exchange->received += length;
    if (core::Status taken = (*exchange->sink)(std::string_view(data, length)); !taken) {
        exchange->stop = Exchange::Stop::SinkFailed;
        exchange->sink_error = taken.error();
        return 0;
    }
    return length;
}

#ifndef _WIN32
// The operating system's store: OpenSSL's default verify locations.
CURLcode use_system_store(CURL*, void* ssl_context, void*) {
    // Curl calls this on the OpenSSL context before the handshake. A return other than CURLE_OK
    // fails the transfer.
    return SSL_CTX_set_default_verify_paths(static_cast<SSL_CTX*>(ssl_context)) == 1 ? CURLE_OK
                                                                                     : CURLE_SSL_CACERT_BADFILE;
}
#endif

std::string size_limit_text(const BodyLimit& limit) {
    // For example, {1048576, "the update answer"} gives "the update answer is larger than the
    // limit of 1048576 bytes".
    return std::string(limit.what) + " is larger than the limit of " + std::to_string(limit.bytes) + " bytes";
}

}  // namespace

core::Result<long> update_http_get(const UpdateHttpRequest& request, const BodySink& sink) {
    const std::string url = request.url.href();
    // The scheme is checked before curl is touched, so a plain http URL fails without any
    // connection.
    if (request.url.scheme() != "https") return core::fail("the update client only uses https, not `" + url + "`");

    static std::once_flag curl_ready;
    // curl_global_init must run before any handle exists. call_once runs it once per process, even
    // when several threads check at the same time.
    std::call_once(curl_ready, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    std::unique_ptr<CURL, CurlDeleter> curl(curl_easy_init());
    if (!curl) return core::fail("the HTTP client could not be started");

    std::unique_ptr<curl_slist, HeaderListDeleter> headers;
    // curl_slist_append returns the list's head, which may be the same pointer that is already
    // held. Releasing before reset keeps reset from freeing the list it is taking. After a failed
    // append, the old list stays owned and is freed.
    auto add_header = [&headers](const std::string& line) {
        curl_slist* grown = curl_slist_append(headers.get(), line.c_str());
        if (grown != nullptr) {
            (void)headers.release();
            headers.reset(grown);
        }
        return grown != nullptr;
    };
    bool has_accept = false;
    for (const auto& [name, value] : request.headers) {
        // A caller's own Accept header, in any letter case, replaces `request.accept`.
        has_accept = has_accept || core::equals_ascii_ignoring_case(name, "Accept");
        if (!add_header(name + ": " + value)) return core::fail("the HTTP client could not be started");
    }
    if (!has_accept && !add_header("Accept: " + request.accept)) {
        return core::fail("the HTTP client could not be started");
    }

    Exchange exchange;
    exchange.sink = &sink;
    exchange.limit = request.body_limit;
    // Curl writes its detailed message here. The buffer must outlive curl_easy_perform.
    char error_text[CURL_ERROR_SIZE] = {};
    CURL* handle = curl.get();
    curl_easy_setopt(handle, CURLOPT_URL, url.c_str());
    curl_easy_setopt(handle, CURLOPT_HTTPGET, 1L);
    // Limits both the first request and every redirection target to https.
    curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "https");
    curl_easy_setopt(handle, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(handle, CURLOPT_MAXREDIRS, MAX_REDIRECTS);
    curl_easy_setopt(handle, CURLOPT_SSL_VERIFYPEER, 1L);
    // The value 2 requires the certificate to match the host name.
    curl_easy_setopt(handle, CURLOPT_SSL_VERIFYHOST, 2L);
    // No bundle of curl's own: the operating system's store.
    curl_easy_setopt(handle, CURLOPT_CAINFO, nullptr);
    curl_easy_setopt(handle, CURLOPT_CAPATH, nullptr);
#ifdef _WIN32
    // Windows keeps its roots in its own certificate store, which OpenSSL's
    // default locations do not reach: the TLS layer reads that store.
    if (curl_easy_setopt(handle, CURLOPT_SSL_OPTIONS, static_cast<long>(CURLSSLOPT_NATIVE_CA)) != CURLE_OK) {
        return core::fail("the HTTP client cannot reach the system's certificate store");
    }
#else
    if (curl_easy_setopt(handle, CURLOPT_SSL_CTX_FUNCTION, use_system_store) != CURLE_OK) {
        return core::fail("the HTTP client cannot reach the system's certificate store");
    }
#endif
    curl_easy_setopt(handle, CURLOPT_USERAGENT, std::string(UPDATE_USER_AGENT).c_str());
    curl_easy_setopt(handle, CURLOPT_HTTPHEADER, headers.get());
    // Keeps curl from using signals for its timeouts, which a program with several threads needs.
    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    // A proxy's answer to CONNECT is the proxy's, not the server's.
    curl_easy_setopt(handle, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
    curl_easy_setopt(handle, CURLOPT_HEADERFUNCTION, receive_header);
    curl_easy_setopt(handle, CURLOPT_HEADERDATA, &exchange);
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, receive_body);
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, &exchange);
    curl_easy_setopt(handle, CURLOPT_ERRORBUFFER, error_text);
    if (request.time_limit) curl_easy_setopt(handle, CURLOPT_TIMEOUT_MS, static_cast<long>(request.time_limit->count()));
    if (request.low_speed) {
        curl_easy_setopt(handle, CURLOPT_LOW_SPEED_LIMIT, static_cast<long>(request.low_speed->bytes_per_second));
        curl_easy_setopt(handle, CURLOPT_LOW_SPEED_TIME, static_cast<long>(request.low_speed->duration.count()));
    }

    // The TLS layer describes its failures from this thread's OpenSSL error
    // queue: nothing that another user of OpenSSL left there may take their place.
    ERR_clear_error();
    const CURLcode code = curl_easy_perform(handle);
    // A stop that is not a success answers its status as a result and not as a failure; the caller
    // decides what that status means.
    switch (exchange.stop) {
        case Exchange::Stop::NotSuccess: return exchange.status;
        case Exchange::Stop::OverLimit: return core::fail(size_limit_text(*exchange.limit));
        case Exchange::Stop::SinkFailed: return core::fail(exchange.sink_error);
        case Exchange::Stop::None: break;
    }
    if (code != CURLE_OK) {
        // The error buffer is more specific than the generic text for the code, and is used
        // whenever curl filled it.
        const std::string detail = error_text[0] != '\0' ? std::string(error_text) : curl_easy_strerror(code);
        return core::fail("error sending request for url (" + url + "): " + detail);
    }
    long status = 0;
    // After followed redirections, this is the status of the last answer.
    curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status);
    return status;
}

core::Result<UpdateHttpAnswer> update_http_get(const UpdateHttpRequest& request) {
    UpdateHttpAnswer answer;
    // This sink never fails, so only the request's body limit bounds the gathered body.
    core::Result<long> status = update_http_get(request, [&answer](std::string_view piece) {
        answer.body.append(piece);
        return core::ok();
    });
    if (!status) return core::fail(status.error());
    answer.status = *status;
    return answer;
}

std::string status_with_reason(long status) {
    struct Reason {
        long status;
        std::string_view phrase;
    };
    static constexpr Reason REASONS[] = {
        {100, "Continue"}, {101, "Switching Protocols"}, {102, "Processing"}, {103, "Early Hints"},
        {200, "OK"}, {201, "Created"}, {202, "Accepted"}, {203, "Non-Authoritative Information"},
        {204, "No Content"}, {205, "Reset Content"}, {206, "Partial Content"}, {207, "Multi-Status"},
        {208, "Already Reported"}, {226, "IM Used"},
        {300, "Multiple Choices"}, {301, "Moved Permanently"}, {302, "Found"}, {303, "See Other"},
        {304, "Not Modified"}, {305, "Use Proxy"}, {307, "Temporary Redirect"}, {308, "Permanent Redirect"},
        {400, "Bad Request"}, {401, "Unauthorized"}, {402, "Payment Required"}, {403, "Forbidden"},
        {404, "Not Found"}, {405, "Method Not Allowed"}, {406, "Not Acceptable"},
        {407, "Proxy Authentication Required"}, {408, "Request Timeout"}, {409, "Conflict"}, {410, "Gone"},
        {411, "Length Required"}, {412, "Precondition Failed"}, {413, "Payload Too Large"}, {414, "URI Too Long"},
        {415, "Unsupported Media Type"}, {416, "Range Not Satisfiable"}, {417, "Expectation Failed"},
        {418, "I'm a teapot"}, {421, "Misdirected Request"}, {422, "Unprocessable Entity"}, {423, "Locked"},
        {424, "Failed Dependency"}, {426, "Upgrade Required"}, {428, "Precondition Required"},
        {429, "Too Many Requests"}, {431, "Request Header Fields Too Large"},
        {451, "Unavailable For Legal Reasons"},
        {500, "Internal Server Error"}, {501, "Not Implemented"}, {502, "Bad Gateway"},
        {503, "Service Unavailable"}, {504, "Gateway Timeout"}, {505, "HTTP Version Not Supported"},
        {506, "Variant Also Negotiates"}, {507, "Insufficient Storage"}, {508, "Loop Detected"},
        {510, "Not Extended"}, {511, "Network Authentication Required"},
    };
    // Linear search of the table. For example, 299 is not in the table and gives just "299".
    for (const Reason& reason : REASONS) {
        if (reason.status == status) return std::to_string(status) + " " + std::string(reason.phrase);
    }
    return std::to_string(status);
}

}  // namespace vorn::net
