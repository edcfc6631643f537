// The URL parser against the web-platform-tests URL data (urltestdata.json):
// every entry is parsed with its base and checked for failure or for each
// value of the URL API. Each mismatch is reported with its input.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "core/url.h"
#include "support/url_test_data.h"

namespace {

using vorn::core::Url;
using nlohmann::json;

// If the loader returns nothing, an empty array is used, so the is_array assertion still passes
// and the count check at the end of the test reports the missing data.
json load_cases() {
    auto data = vorn::test::load_url_test_data(std::string(VORN_TEST_DATA_DIR) + "/urltestdata.json");
    return data ? *data : json::array();
}

// Joins the pairs as name=value with '&' between them, each side form-urlencoded; an empty list
// gives "". Two plain pairs ("a","1") and ("b","2") give "a=1&b=2".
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
    // Entries without a "failure" key are expected to parse.
    const bool expect_failure = entry.value("failure", false);

    std::optional<Url> base;
    // An absent or null base means the input is parsed on its own. A base that does not parse only
    // passes when the entry expects failure.
    if (entry.contains("base") && !entry.at("base").is_null()) {
        base = Url::parse(entry.at("base").get<std::string>());
        if (!base) return expect_failure ? std::string() : "the base does not parse\n";
    }
    const std::optional<Url> url = Url::parse(input, base ? &*base : nullptr);
    // When failure is expected, any parse counts as a difference, and the href it produced is
    // reported.
    if (expect_failure) return url ? "parsed as " + url->href() + " but must fail\n" : std::string();
    if (!url) return "failed to parse\n";

    std::string differences;
    // Compares only the keys the entry has, so an entry that lists just some of the URL API values
    // is checked on those alone. Each mismatch adds one line to the report.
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
    // The data's "host" key carries the port too, so it is compared with host_port rather than
    // hostname.
    expect("host", url->host_port());
    expect("hostname", url->hostname());
    expect("port", url->port_text());
    expect("pathname", url->pathname());
    expect("search", url->search());
    expect("hash", url->hash());
    if (entry.contains("searchParams")) {
        // The query is read as form data and written back, and a missing query counts as empty.
        // The URL's own search string is not compared here.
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
        // String entries are not counted in the total.
        if (entry.is_string()) continue;  // a comment
        ++checked;
        const std::string differences = check_case(entry);
        if (!differences.empty()) {
            ADD_FAILURE() << "input: " << entry.at("input").dump()
                          << "  base: " << (entry.contains("base") ? entry.at("base").dump() : "null") << "\n"
                          << differences;
        }
    }
    // A lower bound on the entries checked, so data that failed to load or was cut short fails the
    // test instead of passing with little checked.
    EXPECT_GE(checked, 601u) << "the test data lost entries";
}

}  // namespace
