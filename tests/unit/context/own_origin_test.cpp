// Serving the application's own origin: lookup order, content types and the
// content security policy of HTML pages.

#include <gtest/gtest.h>

#include <string>

#include "context/app_context.h"
#include "context/own_origin.h"
#include "test_asset_table.h"

namespace vorn::test {
namespace {

// Every serve call below passes this same base policy, so the header values expected in the policy
// test are built from it together with the table's hashes.
constexpr std::string_view POLICY = context::CONTENT_SECURITY_POLICY;
// The page has a head element, so the exact-body test expects the meta element right after the
// head start tag and the rest unchanged.
const std::string INDEX = "<!doctype html><html><head><title>i</title></head><body>index</body></html>";

// Eight files and two global hashes; only the index and guide pages have page lists, and the
// index's list is empty. The binary strings take an explicit length so their NUL bytes are kept,
// and "/a b.js" lets an escaped space be looked up.
TestAssetTable sample_table() {
    return TestAssetTable({{"/index.html", INDEX},
                           {"/main.js", "main();"},
                           {"/styles.css", "body{}"},
                           {"/assets/app-icon.png", std::string("\x89PNG\r\n\x1a\n", 8)},
                           {"/guide.html", "<html><head></head><body>guide</body></html>"},
                           {"/docs/index.html", "<head></head>docs"},
                           {"/a b.js", "spaced();"},
                           {"/data.bin", std::string("\0\1\2", 3)}},
                          {"'sha256-AAA='", "'sha256-BBB='"}, {{"/index.html", {}}, {"/guide.html", {"'sha256-PAGE='"}}});
}

// Cuts the first policy meta element, from its start to the next '>', so an HTML answer can be
// compared with the stored file bytes; a body without one comes back as is. For example
// "<head><meta http-equiv=... content=\"p\"><title>" becomes "<head><title>".
std::string body_without_meta(const context::OwnOriginResponse& response) {
    const std::size_t start = response.body.find("<meta http-equiv=\"Content-Security-Policy\"");
    if (start == std::string::npos) return response.body;
    const std::size_t end = response.body.find('>', start);
    return response.body.substr(0, start) + response.body.substr(end + 1);
}

// A path with no matching file falls back to the index page, so each of these requests succeeds.
// Traced: "/docs" matches neither itself nor "/docs.html" but does match "/docs/index.html";
// "/docs//" becomes "/docs/", whose candidates all miss, so the index answers.
TEST(OwnOriginTest, EveryRequestPathFindsAFile) {
    struct Case {
        const char* path;
        const char* served;  // the entry whose bytes answer
    };
    const Case cases[] = {
        {"/", "/index.html"},
        {"", "/index.html"},
        {"/index.html", "/index.html"},
        {"/assets/", "/index.html"},
        {"/nowhere/at/all", "/index.html"},
        {"/main.js", "/main.js"},
        {"/main.js/", "/main.js"},           // one trailing "/" removed
        {"/ma%69n.js", "/main.js"},          // percent-decoded
        {"/ma%69N.js", "/index.html"},       // the decoded name is compared exactly
        {"/a%20b.js", "/a b.js"},
        {"/guide", "/guide.html"},           // path + ".html"
        {"/docs", "/docs/index.html"},       // path + "/index.html"
        {"/docs/", "/docs/index.html"},
        {"/docs//", "/index.html"},          // only one "/" is removed
        {"/assets/app-icon.png", "/assets/app-icon.png"},
        {"/assets%2Fapp-icon.png", "/assets/app-icon.png"},
        {"/%zz", "/index.html"},             // an invalid escape stays
    };
    const TestAssetTable assets = sample_table();
    for (const Case& c : cases) {
        auto response = context::serve_own_origin(assets.table(), POLICY, c.path);
        ASSERT_TRUE(response.ok()) << c.path;
        // The expected bytes are the decompressed entry; the meta element is removed first because
        // HTML answers carry it and the stored files do not.
        EXPECT_EQ(body_without_meta(*response), assets.table().bytes(c.served).value()) << c.path;
    }
}

// The type follows the resolved file, not the request, so "/" and "/guide" are answered as HTML;
// the ".bin" entry gets the generic binary type. Only HTML carries the policy, both as a response
// field and inside the body.
TEST(OwnOriginTest, ContentTypesFollowTheFileKind) {
    struct Case {
        const char* path;
        const char* type;
        bool policy;
    };
    const Case cases[] = {
        {"/", "text/html", true},
        {"/guide", "text/html", true},
        {"/main.js", "text/javascript", false},
        {"/styles.css", "text/css", false},
        {"/assets/app-icon.png", "image/png", false},
        {"/data.bin", "application/octet-stream", false},
    };
    const TestAssetTable assets = sample_table();
    for (const Case& c : cases) {
        auto response = context::serve_own_origin(assets.table(), POLICY, c.path);
        ASSERT_TRUE(response.ok()) << c.path;
        EXPECT_EQ(response->content_type, c.type) << c.path;
        EXPECT_EQ(response->content_security_policy.has_value(), c.policy) << c.path;
        EXPECT_EQ(response->body.find("Content-Security-Policy") != std::string::npos, c.policy) << c.path;
    }
}

// Hashes are appended to script-src in order: the table's global ones, then the page's own list.
// The index list is empty, so only AAA and BBB appear; the guide adds PAGE last.
TEST(OwnOriginTest, PagePolicyExtendsScriptSrcWithTheGlobalThenThePageHashes) {
    const TestAssetTable assets = sample_table();
    auto index = context::serve_own_origin(assets.table(), POLICY, "/");
    ASSERT_TRUE(index.ok());
    EXPECT_EQ(*index->content_security_policy,
              "default-src 'self'; img-src 'self' data:; style-src 'self' 'unsafe-inline'; "
              "script-src 'self' 'unsafe-inline' 'sha256-AAA=' 'sha256-BBB='");
    auto guide = context::serve_own_origin(assets.table(), POLICY, "/guide.html");
    ASSERT_TRUE(guide.ok());
    EXPECT_EQ(*guide->content_security_policy,
              "default-src 'self'; img-src 'self' data:; style-src 'self' 'unsafe-inline'; "
              "script-src 'self' 'unsafe-inline' 'sha256-AAA=' 'sha256-BBB=' 'sha256-PAGE='");
}

// The content attribute equals the header value exactly; this policy has no '&' or '"', so no
// escaping shows here.
TEST(OwnOriginTest, MetaElementOpensTheHeadAndCarriesTheHeaderValue) {
    const TestAssetTable assets = sample_table();
    auto index = context::serve_own_origin(assets.table(), POLICY, "/index.html");
    ASSERT_TRUE(index.ok());
    EXPECT_EQ(index->body, "<!doctype html><html><head><meta http-equiv=\"Content-Security-Policy\" content=\"" +
                               *index->content_security_policy + "\"><title>i</title></head><body>index</body></html>");
}

// Halving the stored size truncates the compressed stream of that one entry, so its request fails
// while other entries are still served.
TEST(OwnOriginTest, DamagedEntryFailsTheRequest) {
    TestAssetTable assets = sample_table();
    assets.damage("/main.js");
    EXPECT_FALSE(context::serve_own_origin(assets.table(), POLICY, "/main.js").ok());
    EXPECT_TRUE(context::serve_own_origin(assets.table(), POLICY, "/styles.css").ok());
}

// With no index entry, an unknown path has nothing to fall back on and the call fails, while an
// existing file is still served.
TEST(OwnOriginTest, TableWithoutIndexAnswersAFailureForUnknownPaths) {
    const TestAssetTable assets({{"/main.js", "x"}}, {});
    EXPECT_FALSE(context::serve_own_origin(assets.table(), POLICY, "/").ok());
    EXPECT_TRUE(context::serve_own_origin(assets.table(), POLICY, "/main.js").ok());
}

// page_policy adds 'self' to the first script-src when that exact token is missing, then the
// hashes; with no script-src, a new directive is appended after "; ". The spaced case shows
// directives trimmed, empty ones dropped, and the name matched ignoring case but kept as written.
TEST(PagePolicyTest, ScriptSrcGetsSelfWhenItLacksIt) {
    struct Case {
        const char* policy;
        const char* expected;
    };
    const Case cases[] = {
        {"script-src 'unsafe-inline'", "script-src 'unsafe-inline' 'self' 'sha256-X='"},
        {"script-src 'self'", "script-src 'self' 'sha256-X='"},
        {"default-src 'none'", "default-src 'none'; script-src 'self' 'sha256-X='"},
        {" img-src *;  ; SCRIPT-SRC https://a ", "img-src *; SCRIPT-SRC https://a 'self' 'sha256-X='"},
        // 'selfish' is not 'self'.
        {"script-src 'selfish'", "script-src 'selfish' 'self' 'sha256-X='"},
        // The browser reads only the first script-src.
        {"script-src a; script-src b", "script-src a 'self' 'sha256-X='; script-src b"},
    };
    for (const Case& c : cases) EXPECT_EQ(context::page_policy(c.policy, {"'sha256-X='"}), c.expected) << c.policy;
}

// The meta element goes after the head start tag, matched ignoring case and with attributes, and
// "<header>" is not taken for it; without a head, after the html start tag; without that, after
// the doctype; otherwise at the very start. The value is escaped as "&amp;" and "&quot;".
TEST(PagePolicyTest, MetaGoesAfterHeadElseHtmlElseDoctype) {
    const std::string meta = "<meta http-equiv=\"Content-Security-Policy\" content=\"a &amp; &quot;b&quot;\">";
    struct Case {
        const char* html;
        std::string expected;
    };
    const Case cases[] = {
        {"<HTML><HEAD lang=fr><body>", "<HTML><HEAD lang=fr>" + meta + "<body>"},
        {"<html><header></header><head></head>", "<html><header></header><head>" + meta + "</head>"},
        {"<!DOCTYPE html><html lang=\"fr\"><body>x", "<!DOCTYPE html><html lang=\"fr\">" + meta + "<body>x"},
        {"<!doctype html><p>x", "<!doctype html>" + meta + "<p>x"},
        {"plain", meta + "plain"},
    };
    for (const Case& c : cases) EXPECT_EQ(context::with_policy_meta(c.html, "a & \"b\""), c.expected) << c.html;
}

}  // namespace
}  // namespace vorn::test
