// The choice of message for a request that failed before its answer's head,
// and the probe's conversions of time.

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <limits>
#include <string>

#include "net/probe_client.h"
#include "net/probe_diagnostic.h"
#include "net/probe_failure.h"

namespace vorn::net {
namespace {

TEST(FailureMessage, TimeOutFirstThenConnectionThenTheRest) {
    struct Case {
        const char* name;
        TransferFailure failure;
        std::string_view message;
    };
    const Case cases[] = {
        {"the total time limit", {CURLE_OPERATION_TIMEDOUT, 0, false}, ERR_TIMED_OUT},
        {"the time limit after the handshake", {CURLE_OPERATION_TIMEDOUT, 0, true}, ERR_TIMED_OUT},
        {"a connection the system abandoned", {CURLE_COULDNT_CONNECT, ETIMEDOUT, false}, ERR_TIMED_OUT},
        {"a refused connection", {CURLE_COULDNT_CONNECT, ECONNREFUSED, false}, ERR_UNREACHABLE},
        {"a host that does not resolve", {CURLE_COULDNT_RESOLVE_HOST, 0, false}, ERR_UNREACHABLE},
        {"a proxy that does not resolve", {CURLE_COULDNT_RESOLVE_PROXY, 0, false}, ERR_UNREACHABLE},
        {"a proxy handshake", {CURLE_PROXY, 0, false}, ERR_UNREACHABLE},
        {"a TLS handshake", {CURLE_SSL_CONNECT_ERROR, 0, false}, ERR_UNREACHABLE},
        {"a certificate", {CURLE_PEER_FAILED_VERIFICATION, 0, false}, ERR_UNREACHABLE},
        {"a stream broken during the handshake", {CURLE_RECV_ERROR, ECONNRESET, false}, ERR_UNREACHABLE},
        {"nothing received before the handshake", {CURLE_GOT_NOTHING, 0, false}, ERR_UNREACHABLE},
        {"nothing received after the handshake", {CURLE_GOT_NOTHING, 0, true}, ERR_SECURE_CONNECTION},
        {"a stream broken after the handshake", {CURLE_RECV_ERROR, ECONNRESET, true}, ERR_SECURE_CONNECTION},
        {"a send failure after the handshake", {CURLE_SEND_ERROR, EPIPE, true}, ERR_SECURE_CONNECTION},
        {"a malformed answer", {CURLE_WEIRD_SERVER_REPLY, 0, true}, ERR_SECURE_CONNECTION},
        {"out of memory", {CURLE_OUT_OF_MEMORY, 0, false}, ERR_SECURE_CONNECTION},
        {"no cause at all", {CURLE_OK, 0, false}, ERR_SECURE_CONNECTION},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(failure_message(c.failure), c.message);
    }
}

TEST(WholeMilliseconds, DropsTheRemainder) {
    using std::chrono::nanoseconds;
    struct Case {
        nanoseconds elapsed;
        std::uint64_t ms;
    };
    const Case cases[] = {
        {nanoseconds(0), 0},
        {nanoseconds(999'999), 0},
        {nanoseconds(1'000'000), 1},
        {nanoseconds(1'999'600'000), 1999},
        {nanoseconds(2'500'000'000), 2500},
        {nanoseconds(2'500'999'999), 2500},
        {nanoseconds(-5), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.elapsed.count());
        EXPECT_EQ(whole_milliseconds(c.elapsed), c.ms);
    }
}

TEST(CurlTimeLimit, WholeSecondsInMillisecondsNeverUnlimited) {
    EXPECT_EQ(curl_time_limit_ms(5), 5000);
    EXPECT_EQ(curl_time_limit_ms(10), 10000);
    EXPECT_EQ(curl_time_limit_ms(0), 1);  // libcurl reads 0 as "no limit"
    const long largest = curl_time_limit_ms(std::numeric_limits<std::uint64_t>::max());
    EXPECT_GT(largest, 0);
    EXPECT_EQ(largest % 1000, 0);
    EXPECT_GT(largest, std::numeric_limits<long>::max() - 1000);
}

}  // namespace
}  // namespace vorn::net
