// The application context's fixed values.

#include <gtest/gtest.h>

#include <sodium.h>

#include <string>

#include "context/app_context.h"

namespace vorn::test {
namespace {

TEST(AppContextTest, IdentityPackageAndPolicy) {
    const context::AppContext app = context::build_app_context();
    EXPECT_EQ(app.product_name, "VORN Agenda");
    EXPECT_EQ(app.version, "1.1.0");
    // The parsed package version must agree with the version string 1.1.0, with both trailing
    // string fields empty.
    EXPECT_EQ(app.package.version, (core::SemanticVersion{1, 1, 0, "", ""}));
    EXPECT_EQ(app.package.name, "VORN Agenda");
    EXPECT_EQ(app.package.authors, "VORN");
    EXPECT_EQ(app.package.package_name, "vorn-agenda-desktop");
    EXPECT_EQ(app.package.description, "VORN Agenda — agenda, notes et audiences, application desktop dédiée");
    EXPECT_EQ(app.identifier, "app.vorn.agenda");
    EXPECT_EQ(app.shell_version, "1.0.0");
    EXPECT_EQ(app.content_security_policy,
              "default-src 'self'; img-src 'self' data:; style-src 'self' 'unsafe-inline'; script-src 'self' 'unsafe-inline'");
    // The exact length pins the policy down to the character, including any trailing space.
    EXPECT_EQ(app.content_security_policy.size(), 109u);
    EXPECT_TRUE(app.global_page_api);
    EXPECT_EQ(app.links.schemes, (std::vector<std::string>{"vorn-agenda"}));
    EXPECT_TRUE(app.updates.endpoints.empty());
    // The address is compared, so the context must point at the one embedded table and not at a
    // copy of it.
    EXPECT_EQ(app.assets, &context::embedded_assets());
    EXPECT_EQ(app.open_server, std::string(context::OPEN_SERVER));
}

TEST(AppContextTest, WindowIconIsTheEmbeddedApplicationIcon) {
    const context::AppContext app = context::build_app_context();
    // value() throws if the icon is missing from the table, which fails the test.
    EXPECT_EQ(app.window_icon_png, context::embedded_assets().bytes("/assets/app-icon.png").value());
    // At least 24 bytes are needed so that the eight bytes read from offset 16 are in range.
    ASSERT_GT(app.window_icon_png.size(), 24u);
    // Bytes 1 to 3 of the PNG signature spell PNG.
    EXPECT_EQ(app.window_icon_png.substr(1, 3), "PNG");
    // IHDR width and height, big-endian: 256 × 256.
    EXPECT_EQ(app.window_icon_png.substr(16, 8), std::string("\0\0\1\0\0\0\1\0", 8));
}

// The update key: base64 of a two-line minisign public key file whose
// comment ends with the key identifier that the key line carries. The
// project's release key file has a colon after "public key" (114 bytes);
// the file of Debian's minisign tool has none (113 bytes).
TEST(AppContextTest, UpdatePublicKeyIsAMinisignKeyFile) {
    const std::string& key = context::build_app_context().updates.public_key;
    // 152 base64 characters decode to at most 114 bytes: 114 with no padding, 113 with one
    // trailing '='.
    ASSERT_EQ(key.size(), 152u);
    ASSERT_GE(sodium_init(), 0);
    // The buffer fits the longer file, and decoding fails rather than overruns if the key decodes
    // to more.
    unsigned char file[114];
    std::size_t size = 0;
    ASSERT_EQ(sodium_base642bin(file, sizeof file, key.data(), key.size(), nullptr, &size, nullptr,
                                sodium_base64_VARIANT_ORIGINAL),
              0);
    ASSERT_TRUE(size == 113u || size == 114u) << size;
    const std::string text(reinterpret_cast<const char*>(file), size);
    const std::size_t line_end = text.find('\n');
    // The key line is 56 base64 characters and a newline, so line_end + 1 + 56 + 1 == size, that
    // is size - 58.
    ASSERT_EQ(line_end, size - 58);
    ASSERT_EQ(text.back(), '\n');
    EXPECT_EQ(text.rfind("untrusted comment: ", 0), 0u);
    // The comment line ends with the key identifier as 16 hex digits.
    const std::string key_id_hex = text.substr(line_end - 16, 16);

    unsigned char key_line[42];
    // 56 base64 characters with no padding decode to exactly 42 bytes.
    ASSERT_EQ(sodium_base642bin(key_line, sizeof key_line, text.data() + line_end + 1, 56, nullptr, &size, nullptr,
                                sodium_base64_VARIANT_ORIGINAL),
              0);
    ASSERT_EQ(size, 42u);
    EXPECT_EQ(key_line[0], 'E');
    EXPECT_EQ(key_line[1], 'd');
    std::string from_bytes;
    static const char digits[] = "0123456789ABCDEF";
    // Bytes 2 to 9 hold the key identifier least significant byte first, so reading them backwards
    // gives the digits in the order the comment prints them.
    for (int i = 9; i >= 2; --i) {  // least significant byte first
        from_bytes.push_back(digits[key_line[i] >> 4]);
        from_bytes.push_back(digits[key_line[i] & 15]);
    }
    EXPECT_EQ(from_bytes, key_id_hex);
}

}  // namespace
}  // namespace vorn::test
