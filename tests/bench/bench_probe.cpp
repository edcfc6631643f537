// Speed of one discovery probe against a local HTTPS server, next to the same
// request made by the curl command line in the same run (interleaved, with
// the same roots, HTTP/1.1, Accept and user agent). Each probe builds its own
// client and makes a new connection with a full TLS handshake, as the
// application does; nothing carries over between probes but the parsed root
// certificates, as in the application.
//
// Prints the medians in milliseconds of:
//   probe             run_probe_with: the carried roots and the server's test CA
//   reported latency  the latency that probe reported (latency_ms)
//   probe, one root   the same with the test CA as the only root (what the
//                     size of the store costs each probe)
//   client set-up     the part of a probe before its request is sent: building
//                     the client (and its store of the parsed roots) and
//                     forming the discovery URL
//   parsing the roots RootCertificates::from_pem of the carried roots and the
//                     test CA: paid once per process, before the first probe
//   curl              curl(1) as a new process, the same roots in a file
// and the ratio probe / curl and the set-up's share of a probe.
//
// Usage: bench_probe [runs]   (default 40; curl must be on PATH)

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "net/ca_roots.h"
#include "net/probe.h"
#include "net/probe_client.h"
#include "net/root_certificates.h"
#include "support/test_pki.h"
#include "support/tls_test_server.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

double ms_since(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

vorn::net::Environment no_environment() {
    return [](const char*) -> std::optional<std::string> { return std::nullopt; };
}

// One curl(1) run of the same request; its wall time in ms, or -1 on failure.
double run_curl(const std::string& roots_file, const std::string& url) {
    std::vector<std::string> args = {"curl",  "-q", "-s", "-f", "-o", "/dev/null", "--http1.1", "--tlsv1.2",
                                     "--cacert", roots_file, "--noproxy", "*", "--max-time", "10",
                                     "-H", "Accept: application/json", "-A", "VORN-Agenda-Desktop/1.0.0", url};
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    const auto start = Clock::now();
    pid_t pid = 0;
    if (posix_spawnp(&pid, "curl", nullptr, nullptr, argv.data(), environ) != 0) return -1;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
    return ms_since(start);
}

// One probe's wall time in ms, or -1 on failure; `latency` receives the
// latency it reported.
double run_probe(const vorn::net::ProbeClientConfig& config, const vorn::core::Url& url, double& latency) {
    const auto start = Clock::now();
    const vorn::net::Diagnostic diagnostic = vorn::net::run_probe_with(config, url, 10);
    const double elapsed = ms_since(start);
    latency = static_cast<double>(diagnostic.latency_ms);
    return vorn::net::fully_successful(diagnostic) ? elapsed : -1;
}

// What a probe does before it sends its request.
double run_set_up(const vorn::net::ProbeClientConfig& config, const vorn::core::Url& url) {
    const auto start = Clock::now();
    auto client = vorn::net::ProbeClient::build(config, 10);
    const auto discovery = vorn::core::Url::parse(vorn::net::DISCOVERY_PATH, &url);
    const bool ready = client && discovery && client->set_target(*discovery);
    const double elapsed = ms_since(start);
    return ready ? elapsed : -1;
}

}  // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 40;
    constexpr int WARM_UP = 3;

    vorn::test::TestPki pki;
    vorn::test::ServerReply reply;
    reply.body = vorn::test::discovery_body();
    vorn::test::TlsTestServer server(pki.issue(), reply);
    const auto url = *vorn::core::Url::parse(server.origin());

    const std::string roots = std::string(vorn::net::carried_roots_pem()) + pki.ca_pem();
    // What a process pays once, before its first probe.
    std::vector<double> parsing;
    for (int i = 0; i < 5; ++i) {
        const auto start = Clock::now();
        if (!vorn::net::RootCertificates::from_pem(roots)) break;
        parsing.push_back(ms_since(start));
    }
    const auto carried_roots = vorn::net::RootCertificates::from_pem(roots);
    const auto test_root = vorn::net::RootCertificates::from_pem(pki.ca_pem());
    if (!carried_roots || !test_root) return std::fprintf(stderr, "bench_probe: the roots cannot be parsed\n"), 2;
    const vorn::net::ProbeClientConfig carried{*carried_roots, no_environment()};
    const vorn::net::ProbeClientConfig one_root{*test_root, no_environment()};
    char roots_file[] = "/tmp/vorn-bench-roots-XXXXXX";
    const int fd = ::mkstemp(roots_file);
    if (fd < 0) return std::fprintf(stderr, "bench_probe: cannot make a temporary file\n"), 2;
    ::close(fd);
    std::ofstream(roots_file, std::ios::binary) << roots;

    std::vector<double> probe, probe_one_root, set_up, curl, latency;
    for (int i = -WARM_UP; i < runs; ++i) {
        // Alternate the order so that neither side always runs first.
        double a, b, reported = 0, unused = 0;
        if (i % 2 == 0) {
            a = run_probe(carried, url, reported);
            b = run_curl(roots_file, server.origin());
        } else {
            b = run_curl(roots_file, server.origin());
            a = run_probe(carried, url, reported);
        }
        const double c = run_probe(one_root, url, unused);
        const double d = run_set_up(carried, url);
        if (a < 0 || b < 0 || c < 0 || d < 0) {
            std::fprintf(stderr, "bench_probe: a request failed (probe %.1f, curl %.1f, one root %.1f, set-up %.1f)\n",
                         a, b, c, d);
            ::unlink(roots_file);
            return 1;
        }
        if (i < 0) continue;
        probe.push_back(a);
        latency.push_back(reported);
        curl.push_back(b);
        probe_one_root.push_back(c);
        set_up.push_back(d);
    }
    ::unlink(roots_file);

    const double probe_ms = median(probe);
    const double curl_ms = median(curl);
    const double set_up_ms = median(set_up);
    std::printf("runs                %d (after %d warm-up runs), %zu carried roots\n", runs, WARM_UP,
                vorn::net::carried_root_count());
    std::printf("probe               %8.2f ms\n", probe_ms);
    std::printf("reported latency    %8.0f ms  (the probe's latency_ms)\n", median(latency));
    std::printf("probe, one root     %8.2f ms\n", median(probe_one_root));
    std::printf("client set-up       %8.3f ms  (%.1f %% of a probe)\n", set_up_ms, 100.0 * set_up_ms / probe_ms);
    std::printf("parsing the roots   %8.2f ms  (once per process)\n", median(parsing));
    std::printf("curl                %8.2f ms\n", curl_ms);
    std::printf("ratio probe / curl  %8.2f\n", probe_ms / curl_ms);
    return 0;
}
