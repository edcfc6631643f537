// The URL parser against the web-platform-tests URL data (urltestdata.json):
// every entry is parsed with its base and checked for failure or for each
// value of the URL API. Each mismatch is reported with its input.

#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "core/url.h"

namespace {

using vorn::core::Url;
using nlohmann::json;

// The data holds lone UTF-16 surrogates (as "\uD800" escapes). A browser
// turns them into U+FFFD before the parser sees them; do the same, which also
// keeps the JSON reader from refusing them.
std::string replace_lone_surrogates(const std::string& text) {
    const auto escape_at = [&text](std::size_t i, unsigned& value) {
        if (i + 6 > text.size() || text[i] != '\\' || text[i + 1] != 'u') return false;
        value = static_cast<unsigned>(std::stoul(text.substr(i + 2, 4), nullptr, 16));
        return true;
    };
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        unsigned value = 0;
        if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] != 'u') {
            out.append(text, i, 2);
            i += 2;
            continue;
        }
        if (!escape_at(i, value)) {
            out.push_back(text[i++]);
            continue;
        }
        unsigned next = 0;
        if (value >= 0xD800 && value <= 0xDBFF && escape_at(i + 6, next) && next >= 0xDC00 && next <= 0xDFFF) {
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

json load_cases() {
    std::ifstream file(std::string(VORN_TEST_DATA_DIR) + "/urltestdata.json", std::ios::binary);
    std::stringstream content;
    content << file.rdbuf();
    return json::parse(replace_lone_surrogates(content.str()));
}

std::string serialize_form(const std::vector<std::pair<std::string, std::string>>& pairs) {
    std::string out;
    for (const auto& [name, value] : pairs) {
        if (!out.empty()) out.push_back('&');
        out += vorn::core::form_urlencode(name) + "=" + vorn::core::form_urlencode(value);
    }
    return out;
}

// Returns a description of every difference; empty when the entry passes.
std::string check_case(const json& entry) {
    const std::string input = entry.at("input").get<std::string>();
    const bool expect_failure = entry.value("failure", false);

    std::optional<Url> base;
    if (entry.contains("base") && !entry.at("base").is_null()) {
        base = Url::parse(entry.at("base").get<std::string>());
        if (!base) return expect_failure ? std::string() : "the base does not parse\n";
    }
    const std::optional<Url> url = Url::parse(input, base ? &*base : nullptr);
    if (expect_failure) return url ? "parsed as " + url->href() + " but must fail\n" : std::string();
    if (!url) return "failed to parse\n";

    std::string differences;
    const auto expect = [&](const char* name, const std::string& actual) {
        if (!entry.contains(name)) return;
        const std::string expected = entry.at(name).get<std::string>();
        if (actual != expected) differences += std::string(name) + ": \"" + actual + "\" instead of \"" + expected + "\"\n";
    };
    expect("href", url->href());
    expect("origin", url->origin().serialize());
    expect("protocol", url->protocol());
    expect("username", url->username());
    expect("password", url->password());
    expect("host", url->host_port());
    expect("hostname", url->hostname());
    expect("port", url->port_text());
    expect("pathname", url->pathname());
    expect("search", url->search());
    expect("hash", url->hash());
    if (entry.contains("searchParams")) {
        expect("searchParams", serialize_form(vorn::core::parse_form_urlencoded(url->query().value_or(""))));
    }

    // The serialisation must read back as the same URL.
    const auto again = Url::parse(url->href());
    if (!again || again->href() != url->href()) differences += "href does not parse back to itself\n";
    return differences;
}

TEST(UrlWpt, EveryEntryMatchesTheStandard) {
    const json cases = load_cases();
    ASSERT_TRUE(cases.is_array());
    std::size_t checked = 0;
    for (const json& entry : cases) {
        if (entry.is_string()) continue;  // a comment
        ++checked;
        const std::string differences = check_case(entry);
        if (!differences.empty()) {
            ADD_FAILURE() << "input: " << entry.at("input").dump()
                          << "  base: " << (entry.contains("base") ? entry.at("base").dump() : "null") << "\n"
                          << differences;
        }
    }
    EXPECT_GE(checked, 601u) << "the test data lost entries";
}

}  // namespace
