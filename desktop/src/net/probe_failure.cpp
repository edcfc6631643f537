#include "net/probe_failure.h"

#include <cerrno>

#include "net/probe_diagnostic.h"

namespace vorn::net {

namespace {

// Failures that libcurl reports only while it establishes the connection.
constexpr CURLcode CONNECTION_FAILURES[] = {
    CURLE_COULDNT_RESOLVE_PROXY, CURLE_COULDNT_RESOLVE_HOST, CURLE_COULDNT_CONNECT,
    CURLE_PROXY,                 CURLE_SSL_CONNECT_ERROR,    CURLE_PEER_FAILED_VERIFICATION,
    CURLE_SSL_CERTPROBLEM,       CURLE_SSL_CIPHER,           CURLE_SSL_CACERT_BADFILE,
    CURLE_SSL_ISSUER_ERROR,      CURLE_SSL_CRL_BADFILE,      CURLE_SSL_PINNEDPUBKEYNOTMATCH,
    CURLE_SSL_INVALIDCERTSTATUS, CURLE_USE_SSL_FAILED,
};

// Failures of the stream itself, which count as connection failures when the
// stream broke before the TLS handshake had completed (a proxy or a server
// that hangs up during it).
constexpr CURLcode STREAM_FAILURES[] = {CURLE_SEND_ERROR, CURLE_RECV_ERROR, CURLE_GOT_NOTHING};

template <std::size_t N>
bool one_of(CURLcode code, const CURLcode (&codes)[N]) {
    for (CURLcode candidate : codes) {
        if (code == candidate) return true;
    }
    return false;
}

}  // namespace

std::string_view failure_message(const TransferFailure& failure) {
    if (failure.code == CURLE_OPERATION_TIMEDOUT || failure.os_errno == ETIMEDOUT) return ERR_TIMED_OUT;
    if (one_of(failure.code, CONNECTION_FAILURES)) return ERR_UNREACHABLE;
    if (!failure.tls_established && one_of(failure.code, STREAM_FAILURES)) return ERR_UNREACHABLE;
    return ERR_SECURE_CONNECTION;
}

}  // namespace vorn::net
