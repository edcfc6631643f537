#include "asset_scan.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <sstream>

#include <brotli/encode.h>
#include <sodium.h>

#include "context/asset_hash.h"

namespace vorn::tools {

namespace {

bool starts_with_ignoring_case(std::string_view text, std::size_t pos, std::string_view prefix) {
    if (pos + prefix.size() > text.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(text[pos + i])) != prefix[i]) return false;
    }
    return true;
}

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

// After "<script": reads the attributes up to the tag's ">". Returns the
// position after ">", or npos; `has_src` tells whether a src attribute is there.
std::size_t read_script_tag(std::string_view html, std::size_t pos, bool& has_src) {
    has_src = false;
    while (pos < html.size()) {
        while (pos < html.size() && (is_space(html[pos]) || html[pos] == '/')) ++pos;
        if (pos >= html.size()) return std::string_view::npos;
        if (html[pos] == '>') return pos + 1;
        std::string name;
        while (pos < html.size() && !is_space(html[pos]) && html[pos] != '=' && html[pos] != '>' && html[pos] != '/') {
            name.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(html[pos]))));
            ++pos;
        }
        if (name == "src") has_src = true;
        while (pos < html.size() && is_space(html[pos])) ++pos;
        if (pos < html.size() && html[pos] == '=') {
            ++pos;
            while (pos < html.size() && is_space(html[pos])) ++pos;
            if (pos < html.size() && (html[pos] == '"' || html[pos] == '\'')) {
                const std::size_t close = html.find(html[pos], pos + 1);
                if (close == std::string_view::npos) return std::string_view::npos;
                pos = close + 1;
            } else {
                while (pos < html.size() && !is_space(html[pos]) && html[pos] != '>') ++pos;
            }
        }
    }
    return std::string_view::npos;
}

std::size_t find_ignoring_case(std::string_view text, std::string_view lower_needle, std::size_t from) {
    for (std::size_t pos = from; pos + lower_needle.size() <= text.size(); ++pos) {
        if (starts_with_ignoring_case(text, pos, lower_needle)) return pos;
    }
    return std::string_view::npos;
}

std::string normalise_line_breaks(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r') {
            out.push_back('\n');
            if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
        } else {
            out.push_back(text[i]);
        }
    }
    return out;
}

bool ends_with(std::string_view text, std::string_view end) {
    return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

// A C++ string literal of any bytes: printable ASCII as is, the rest as
// three-digit octal escapes (which cannot run into the next character).
std::string cpp_literal(std::string_view bytes) {
    std::string out = "\"";
    for (char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte < 0x7f && c != '"' && c != '\\' && c != '?') {
            out.push_back(c);
        } else {
            const char digits[] = {'\\', static_cast<char>('0' + ((byte >> 6) & 7)),
                                   static_cast<char>('0' + ((byte >> 3) & 7)), static_cast<char>('0' + (byte & 7))};
            out.append(digits, sizeof digits);
        }
    }
    out.push_back('"');
    return out;
}

std::optional<std::string> brotli_compress(std::string_view bytes) {
    std::size_t capacity = BrotliEncoderMaxCompressedSize(bytes.size());
    if (capacity == 0) capacity = bytes.size() + 1024;
    std::string out(capacity, '\0');
    std::size_t encoded = out.size();
    if (BrotliEncoderCompress(BROTLI_MAX_QUALITY, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, bytes.size(),
                              reinterpret_cast<const std::uint8_t*>(bytes.data()), &encoded,
                              reinterpret_cast<std::uint8_t*>(out.data())) == BROTLI_FALSE) {
        return std::nullopt;
    }
    out.resize(encoded);
    return out;
}

}  // namespace

std::string csp_sha256_source(std::string_view bytes) {
    if (sodium_init() < 0) return {};
    unsigned char digest[crypto_hash_sha256_BYTES];
    crypto_hash_sha256(digest, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    char base64[sodium_base64_ENCODED_LEN(crypto_hash_sha256_BYTES, sodium_base64_VARIANT_ORIGINAL)];
    sodium_bin2base64(base64, sizeof base64, digest, sizeof digest, sodium_base64_VARIANT_ORIGINAL);
    return "'sha256-" + std::string(base64) + "'";
}

std::vector<std::string> inline_scripts(std::string_view html) {
    std::vector<std::string> scripts;
    std::size_t pos = 0;
    while (pos < html.size()) {
        const std::size_t open = html.find('<', pos);
        if (open == std::string_view::npos) break;
        if (html.compare(open, 4, "<!--") == 0) {
            const std::size_t close = html.find("-->", open + 4);
            if (close == std::string_view::npos) break;
            pos = close + 3;
            continue;
        }
        const std::size_t after_name = open + 7;
        if (!starts_with_ignoring_case(html, open, "<script") || after_name >= html.size() ||
            !(is_space(html[after_name]) || html[after_name] == '>' || html[after_name] == '/')) {
            pos = open + 1;
            continue;
        }
        bool has_src = false;
        const std::size_t body = read_script_tag(html, after_name, has_src);
        if (body == std::string_view::npos) break;
        std::size_t end = find_ignoring_case(html, "</script", body);
        if (end == std::string_view::npos) end = html.size();
        if (!has_src) scripts.push_back(normalise_line_breaks(html.substr(body, end - body)));
        pos = end;
    }
    return scripts;
}

std::vector<std::string> script_order(const std::vector<std::string>& paths) {
    std::vector<std::string> ordered;
    for (const char* first : {"/platform-toolbar.js", "/main.js"}) {
        if (std::find(paths.begin(), paths.end(), first) != paths.end()) ordered.emplace_back(first);
    }
    std::vector<std::string> others;
    for (const std::string& path : paths) {
        if (ends_with(path, ".js") && std::find(ordered.begin(), ordered.end(), path) == ordered.end()) {
            others.push_back(path);
        }
    }
    std::sort(others.begin(), others.end());
    ordered.insert(ordered.end(), others.begin(), others.end());
    return ordered;
}

AssetPlan plan_assets(std::vector<ScannedAsset> assets) {
    std::sort(assets.begin(), assets.end(), [](const ScannedAsset& a, const ScannedAsset& b) { return a.path < b.path; });
    AssetPlan plan;
    std::vector<std::string> paths;
    for (ScannedAsset& asset : assets) {
        paths.push_back(asset.path);
        asset.is_html = ends_with(asset.path, ".html");
        asset.page_hashes.clear();
        if (asset.is_html) {
            for (const std::string& script : inline_scripts(asset.bytes)) asset.page_hashes.push_back(csp_sha256_source(script));
        }
    }
    for (const std::string& path : script_order(paths)) {
        auto it = std::find_if(assets.begin(), assets.end(), [&](const ScannedAsset& a) { return a.path == path; });
        plan.global_hashes.push_back(csp_sha256_source(it->bytes));
    }
    plan.assets = std::move(assets);
    return plan;
}

ScanResult scan_folder(const std::filesystem::path& root) {
    std::error_code error;
    std::vector<ScannedAsset> assets;
    std::filesystem::recursive_directory_iterator it(root, error), end;
    if (error) return {std::nullopt, "cannot list " + root.string() + ": " + error.message()};
    for (; it != end; it.increment(error)) {
        if (error) return {std::nullopt, "cannot list " + root.string() + ": " + error.message()};
        if (!it->is_regular_file(error)) continue;
        std::ifstream in(it->path(), std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (!in.good() && !in.eof()) return {std::nullopt, "cannot read " + it->path().string()};
        ScannedAsset asset;
        asset.path = "/" + it->path().lexically_relative(root).generic_string();
        asset.bytes = std::move(bytes);
        assets.push_back(std::move(asset));
    }
    return {plan_assets(std::move(assets)), {}};
}

std::optional<std::string> render_table_source(const AssetPlan& plan) {
    std::ostringstream out;
    out << "// Generated at build time from the front-end folder; do not edit.\n"
           "#include <array>\n#include <cstdint>\n#include <span>\n#include <string_view>\n\n"
           "#include \"context/asset_table.h\"\n\n"
           "namespace vorn::context {\n\nnamespace {\n\n";
    for (std::size_t i = 0; i < plan.assets.size(); ++i) {
        const ScannedAsset& asset = plan.assets[i];
        std::optional<std::string> compressed = brotli_compress(asset.bytes);
        if (!compressed) return std::nullopt;
        out << "// " << cpp_literal(asset.path) << ": " << compressed->size() << " bytes stored, " << asset.bytes.size()
            << " served\n";
        out << "const unsigned char asset_" << i << "[] = {";
        for (std::size_t b = 0; b < compressed->size(); ++b) {
            if (b % 24 == 0) out << "\n    ";
            out << static_cast<unsigned>(static_cast<unsigned char>((*compressed)[b])) << ',';
        }
        out << "\n};\n";
        if (asset.is_html) {
            out << "constexpr std::array<std::string_view, " << asset.page_hashes.size() << "> page_hashes_" << i << "{{";
            for (const std::string& hash : asset.page_hashes) out << cpp_literal(hash) << ", ";
            out << "}};\n";
        }
        out << '\n';
    }
    out << "const std::array<AssetEntry, " << plan.assets.size() << "> entries{{\n";
    for (std::size_t i = 0; i < plan.assets.size(); ++i) {
        const ScannedAsset& asset = plan.assets[i];
        out << "    {std::string_view(" << cpp_literal(asset.path) << ", " << asset.path.size() << "), asset_" << i
            << ", sizeof asset_" << i << ", " << asset.bytes.size() << "u, " << (asset.is_html ? "true" : "false")
            << ", std::span<const std::string_view>(";
        if (asset.is_html) out << "page_hashes_" << i;
        out << ")},\n";
    }
    out << "}};\n\n";

    std::vector<std::string_view> paths;
    for (const ScannedAsset& asset : plan.assets) paths.push_back(asset.path);
    const std::vector<std::int32_t> slots = context::build_asset_slots(paths);
    out << "constexpr std::array<std::int32_t, " << slots.size() << "> slots{{";
    for (std::int32_t slot : slots) out << slot << ", ";
    out << "}};\n\n";

    out << "constexpr std::array<std::string_view, " << plan.global_hashes.size() << "> global_hashes{{\n";
    for (const std::string& hash : plan.global_hashes) out << "    " << cpp_literal(hash) << ",\n";
    out << "}};\n\n}  // namespace\n\n"
           "const AssetTable& embedded_assets() {\n"
           "    static const AssetTable table(entries, slots, global_hashes);\n"
           "    return table;\n}\n\n}  // namespace vorn::context\n";
    return out.str();
}

}  // namespace vorn::tools
