#pragma once
// Reads the web-platform-tests URL data (tests/data/urltestdata.json).

#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string>

namespace vorn::test {

// The data holds lone UTF-16 surrogates (as "\uD800" escapes). A browser
// turns them into U+FFFD before its URL parser sees them; do the same, which
// also keeps the JSON reader from refusing them.
inline std::string replace_lone_surrogates(const std::string& text) {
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

// The whole data as JSON, or nullopt when the file cannot be read.
inline std::optional<nlohmann::json> load_url_test_data(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) return std::nullopt;
    std::stringstream content;
    content << file.rdbuf();
    return nlohmann::json::parse(replace_lone_surrogates(content.str()));
}

}  // namespace vorn::test
