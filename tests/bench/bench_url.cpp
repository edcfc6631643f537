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
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "core/url.h"

namespace {

struct Case {
    std::string input;
    std::optional<std::string> base;
};

// Lone UTF-16 surrogates in the data become U+FFFD, as they do on their way
// into a browser's (or Node's) URL parser; the JSON reader refuses them.
std::string replace_lone_surrogates(const std::string& text) {
    const auto escape_at = [&text](std::size_t i, unsigned& value) {
        if (i + 6 > text.size() || text[i] != '\\' || text[i + 1] != 'u') return false;
        value = static_cast<unsigned>(std::stoul(text.substr(i + 2, 4), nullptr, 16));
        return true;
    };
    std::string out;
    for (std::size_t i = 0; i < text.size();) {
        unsigned value = 0;
        unsigned next = 0;
        if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] != 'u') {
            out.append(text, i, 2);
            i += 2;
        } else if (!escape_at(i, value)) {
            out.push_back(text[i++]);
        } else if (value >= 0xD800 && value <= 0xDBFF && escape_at(i + 6, next) && next >= 0xDC00 &&
                   next <= 0xDFFF) {
            out.append(text, i, 12);
            i += 12;
        } else if (value >= 0xD800 && value <= 0xDFFF) {
            out += "\\uFFFD";
            i += 6;
        } else {
            out.append(text, i, 6);
            i += 6;
        }
    }
    return out;
}

std::vector<Case> load_cases(const char* path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        std::fprintf(stderr, "bench_url: cannot read %s\n", path);
        std::exit(2);
    }
    std::stringstream content;
    content << file.rdbuf();
    std::vector<Case> cases;
    for (const auto& entry : nlohmann::json::parse(replace_lone_surrogates(content.str()))) {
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
