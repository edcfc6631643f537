#pragma once
// Which French message a request that failed before its answer's head gets.

#include <string_view>

#include <curl/curl.h>

namespace vorn::net {

// What libcurl tells of a failed transfer.
struct TransferFailure {
    CURLcode code = CURLE_OK;
    long os_errno = 0;             // CURLINFO_OS_ERRNO: the system error of the last connection attempt
    bool tls_established = false;  // the TLS handshake with the server had completed
};

// The first test that holds decides: a time-out (the total time limit, or a
// system time-out such as a connection attempt the system abandoned), then a
// failure to establish the connection (name resolution, TCP connection,
// proxy tunnel, TLS handshake, certificate verification), then anything else.
std::string_view failure_message(const TransferFailure& failure);

}  // namespace vorn::net
