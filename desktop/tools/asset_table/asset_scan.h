#pragma once
// Making the asset table at build time: every file of the front-end folder
// keyed by its path, the SHA-256 sources that the content security policy
// admits, and the C++ source that carries the table into the executable.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vorn::tools {

struct ScannedAsset {
    std::string path;   // "/" + the path from the folder's root, "/" between folders
    std::string bytes;  // the served bytes
    bool is_html = false;
    std::vector<std::string> page_hashes;  // HTML pages: their inline scripts' sources
};

struct AssetPlan {
    std::vector<ScannedAsset> assets;        // in path order
    std::vector<std::string> global_hashes;  // one per .js file
};

// "'sha256-" + base64 (standard alphabet, padded) of the SHA-256 digest + "'".
std::string csp_sha256_source(std::string_view bytes);

// The text of every <script> element without a src attribute, in document
// order, line breaks normalised as the HTML parser does (CR LF and CR → LF).
std::vector<std::string> inline_scripts(std::string_view html);

// The order of the global hash list: "/platform-toolbar.js", "/main.js",
// then every other script path in path order.
std::vector<std::string> script_order(const std::vector<std::string>& paths);

// Reads every regular file under `root`. Fails with a description.
struct ScanResult {
    std::optional<AssetPlan> plan;
    std::string error;
};
ScanResult scan_folder(const std::filesystem::path& root);
AssetPlan plan_assets(std::vector<ScannedAsset> assets);

// The generated C++ source: brotli streams (quality 11), the hash lists, the
// slots of the fixed hash table and `vorn::context::embedded_assets()`.
// Fails (nullopt) when a file cannot be compressed.
std::optional<std::string> render_table_source(const AssetPlan& plan);

}  // namespace vorn::tools
