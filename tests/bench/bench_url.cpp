// Parsing speed of the URL parser: every input of the URL test data is
// parsed with its base (the base is parsed too, as Node's `new URL(input,
// base)` does) and serialised, round after round for a few seconds.
// Prints "urls_per_second <n>". tests/bench/url-bench.sh compares the figure
// with Node's URL on the same inputs.
//
// Usage: bench_url [urltestdata.json] [seconds]

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "core/url.h"
#include "support/url_test_data.h"

namespace {

struct Case {
    std::string input;
    std::optional<std::string> base;
};

std::vector<Case> load_cases(const char* path) {
    std::optional<nlohmann::json> data = vorn::test::load_url_test_data(path);
    if (!data) {
        std::fprintf(stderr, "bench_url: cannot read %s\n", path);
        std::exit(2);
    }
    std::vector<Case> cases;
    for (const auto& entry : *data) {
        if (!entry.is_object()) continue;
        Case c{entry.at("input").get<std::string>(), std::nullopt};
        if (entry.contains("base") && entry.at("base").is_string()) c.base = entry.at("base").get<std::string>();
        cases.push_back(std::move(c));
    }
    return cases;
}

// One pass over all cases; returns the total length of the hrefs.
std::size_t run_round(const std::vector<Case>& cases) {
    using vorn::core::Url;
    std::size_t total = 0;
    for (const Case& c : cases) {
        std::optional<Url> base;
        if (c.base) {
            base = Url::parse(*c.base);
            if (!base) continue;
        }
        if (const auto url = Url::parse(c.input, base ? &*base : nullptr)) total += url->href().size();
    }
    return total;
}

}  // namespace

int main(int argc, char** argv) {
    const char* path = argc > 1 ? argv[1] : VORN_URL_TEST_DATA;
    const double seconds = argc > 2 ? std::atof(argv[2]) : 2.0;
    const std::vector<Case> cases = load_cases(path);

    using Clock = std::chrono::steady_clock;
    std::size_t checksum = 0;
    for (const auto warm_up_end = Clock::now() + std::chrono::milliseconds(300); Clock::now() < warm_up_end;) {
        checksum += run_round(cases);
    }

    std::size_t rounds = 0;
    const auto start = Clock::now();
    double elapsed = 0;
    do {
        checksum += run_round(cases);
        ++rounds;
        elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    } while (elapsed < seconds);

    const double per_second = static_cast<double>(rounds * cases.size()) / elapsed;
    std::printf("urls_per_second %.0f\n", per_second);
    std::printf("inputs %zu rounds %zu checksum %zu\n", cases.size(), rounds, checksum);
    return 0;
}
