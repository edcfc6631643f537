// The asset table made at build time: the generator's hash lists and the
// table embedded in the program, checked against the front-end folder.

#include <gtest/gtest.h>

#include <filesystem>
#include <algorithm>
#include <string>
#include <vector>

#include "asset_scan.h"
#include "context/app_context.h"
#include "context/asset_table.h"
#include "context/own_origin.h"
#include "support/scratch_dir.h"
#include "test_asset_table.h"

namespace vorn::test {
namespace {

TEST(CspSourceTest, IsTheBase64Sha256InQuotes) {
    // SHA-256 of "" and of "abc" (FIPS 180-2 test vectors), in base64.
    EXPECT_EQ(tools::csp_sha256_source(""), "'sha256-47DEQpj8HBSa+/TImW+5JCeuQeRkm5NMpJWZG3hSuFU='");
    EXPECT_EQ(tools::csp_sha256_source("abc"), "'sha256-ungWv48Bz+pBQUDeXa4iI7ADYaOWF3qctBD/YfIAFa0='");
    // 53 = 8 for "'sha256-", 44 base64 characters for the 32-byte digest, and 1 for the closing
    // quote.
    EXPECT_EQ(tools::csp_sha256_source("abc").size(), 53u);
}

// The cases cover a src attribute excluding a script, data-src and srcdoc not counting as src, a
// '>' inside a quoted value not ending the tag, comments hiding scripts, CR and CRLF becoming LF,
// an empty script giving one empty entry, and an unclosed script running to the end.
TEST(InlineScriptsTest, FindsScriptsWithoutSrcOnly) {
    struct Case {
        const char* html;
        std::vector<std::string> scripts;
    };
    const Case cases[] = {
        {"<script src=\"/main.js\"></script>", {}},
        {"<script>a()</script><script defer>b()</script>", {"a()", "b()"}},
        {"<SCRIPT type='module'>c()</SCRIPT >", {"c()"}},
        {"<script data-src=\"x\" srcdoc>d()</script>", {"d()"}},
        {"<script data-x='>' src=/a.js>ignored</script><script>e()</script>", {"e()"}},
        {"<scripts>no</scripts><noscript>no</noscript>", {}},
        {"<!-- <script>hidden()</script> --><script>f()</script>", {"f()"}},
        {"<script>\r\nline()\r\r\n</script>", {"\nline()\n\n"}},
        {"<script></script>", {""}},
        {"<script>unclosed()", {"unclosed()"}},
    };
    for (const Case& c : cases) EXPECT_EQ(tools::inline_scripts(c.html), c.scripts) << c.html;
}

TEST(ScriptOrderTest, ToolbarThenMainThenOthersInPathOrder) {
    // Non-script paths are dropped, the toolbar and main scripts come first, and the others follow
    // in string order, so "/a/z.js" comes before "/b.js".
    EXPECT_EQ(tools::script_order({"/b.js", "/main.js", "/index.html", "/a/z.js", "/platform-toolbar.js", "/x.css"}),
              (std::vector<std::string>{"/platform-toolbar.js", "/main.js", "/a/z.js", "/b.js"}));
    EXPECT_EQ(tools::script_order({"/main.js"}), (std::vector<std::string>{"/main.js"}));
    EXPECT_TRUE(tools::script_order({"/index.html"}).empty());
}

TEST(ScanFolderTest, KeysPathsAndHashesEveryFile) {
    ScratchDir dir;
    write_bytes(dir.path() / "index.html", "<html><script>inline()</script><script src=/main.js></script></html>");
    write_bytes(dir.path() / "main.js", "main();");
    write_bytes(dir.path() / "platform-toolbar.js", "toolbar();");
    write_bytes(dir.path() / "assets" / "deep" / "x.png", "png");
    // Keys are paths below the folder with a leading slash, listed in sorted order.
    const tools::ScanResult scanned = tools::scan_folder(dir.path());
    ASSERT_TRUE(scanned.plan.has_value()) << scanned.error;
    std::vector<std::string> paths;
    for (const tools::ScannedAsset& asset : scanned.plan->assets) paths.push_back(asset.path);
    EXPECT_EQ(paths, (std::vector<std::string>{"/assets/deep/x.png", "/index.html", "/main.js", "/platform-toolbar.js"}));
    // Only the toolbar and main scripts go into the global list, in the same order as
    // script_order; the inline script of index.html goes to that page's own list instead.
    EXPECT_EQ(scanned.plan->global_hashes, (std::vector<std::string>{tools::csp_sha256_source("toolbar();"),
                                                                      tools::csp_sha256_source("main();")}));
    // In the sorted list /index.html is at index 1, after "/assets/deep/x.png".
    EXPECT_EQ(scanned.plan->assets[1].page_hashes, (std::vector<std::string>{tools::csp_sha256_source("inline()")}));
    EXPECT_TRUE(scanned.plan->assets[0].page_hashes.empty());
    // A folder that does not exist gives no plan.
    EXPECT_FALSE(tools::scan_folder(dir.path() / "missing").plan.has_value());
}

TEST(ScanFolderTest, RenderedSourceNamesEveryPath) {
    ScratchDir dir;
    write_bytes(dir.path() / "index.html", "<html></html>");
    write_bytes(dir.path() / "we\"ird\\name?.js", "x");
    const tools::ScanResult scanned = tools::scan_folder(dir.path());
    ASSERT_TRUE(scanned.plan.has_value());
    const std::optional<std::string> source = tools::render_table_source(*scanned.plan);
    ASSERT_TRUE(source.has_value());
    EXPECT_NE(source->find("\"/index.html\""), std::string::npos);
    // Quotes, backslashes and question marks are written as octal escapes.
    EXPECT_NE(source->find("\"/we\\042ird\\134name\\077.js\""), std::string::npos);
    EXPECT_NE(source->find("const AssetTable& embedded_assets()"), std::string::npos);
}

// The table carried by this build holds exactly the front-end folder.
TEST(EmbeddedAssetsTest, HoldTheFrontEndFolderByteForByte) {
    const context::AssetTable& table = context::embedded_assets();
    std::vector<std::string> on_disk;
    // Each key is the file's path relative to the front-end folder, with forward slashes and a
    // leading slash, the same form the table uses.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(VORN_FRONTEND_DIR)) {
        if (!entry.is_regular_file()) continue;
        const std::string key = "/" + entry.path().lexically_relative(VORN_FRONTEND_DIR).generic_string();
        on_disk.push_back(key);
        const std::optional<std::string> served = table.bytes(key);
        ASSERT_TRUE(served.has_value()) << key;
        EXPECT_EQ(*served, read_bytes(entry.path()).value_or("")) << key;
    }
    // Directory iteration order is unspecified, so the disk list is sorted before it is compared
    // with the table's paths, which come sorted.
    std::sort(on_disk.begin(), on_disk.end());
    EXPECT_EQ(table.paths(), on_disk);
    for (const char* required : {"/index.html", "/main.js", "/styles.css", "/platform-toolbar.js",
                                 "/assets/app-icon.png", "/assets/vorn-mark.png", "/assets/talvenor.png"}) {
        EXPECT_NE(table.find(required), nullptr) << required;
    }
    EXPECT_EQ(table.find("/absent.js"), nullptr);
    // Lookups need the leading slash: a bare name finds nothing.
    EXPECT_EQ(table.find("index.html"), nullptr);
}

TEST(EmbeddedAssetsTest, GlobalHashesAreTheServedScriptsInOrder) {
    const context::AssetTable& table = context::embedded_assets();
    std::vector<std::string> expected;
    // The expected hashes are recomputed from the served bytes, so hashes stored at build time
    // that no longer match the content fail here.
    for (const std::string& path : tools::script_order(table.paths())) {
        expected.push_back(tools::csp_sha256_source(table.bytes(path).value()));
    }
    // At least the toolbar and main scripts must be served.
    ASSERT_GE(expected.size(), 2u);
    EXPECT_EQ(std::vector<std::string>(table.global_hashes().begin(), table.global_hashes().end()), expected);
    // The local screen's page holds no inline script: its list is the global one.
    EXPECT_EQ(table.script_hashes("/index.html"), expected);
}

TEST(EmbeddedAssetsTest, IndexPolicyAdmitsSelfInlineAndTheTwoScripts) {
    const context::AssetTable& table = context::embedded_assets();
    // For /index.html the global hashes are appended to script-src, separated by spaces, the
    // toolbar's hash before main's.
    auto index = context::serve_own_origin(table, context::CONTENT_SECURITY_POLICY, "/index.html");
    ASSERT_TRUE(index.ok());
    EXPECT_EQ(*index->content_security_policy,
              "default-src 'self'; img-src 'self' data:; style-src 'self' 'unsafe-inline'; script-src 'self' "
              "'unsafe-inline' " +
                  tools::csp_sha256_source(table.bytes("/platform-toolbar.js").value()) + " " +
                  tools::csp_sha256_source(table.bytes("/main.js").value()));
    // Files other than the page are served with no policy, and their body is exactly the bytes in
    // the table.
    for (const char* path : {"/main.js", "/styles.css", "/platform-toolbar.js", "/assets/app-icon.png"}) {
        auto other = context::serve_own_origin(table, context::CONTENT_SECURITY_POLICY, path);
        ASSERT_TRUE(other.ok()) << path;
        EXPECT_FALSE(other->content_security_policy.has_value()) << path;
        EXPECT_EQ(other->body, table.bytes(path).value()) << path;
    }
}

}  // namespace
}  // namespace vorn::test
