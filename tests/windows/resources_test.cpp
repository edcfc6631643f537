// The executable's Windows resources, compiled by windres (the fixture
// windows.resources.compile) and read back: the version block, the icon group
// 32512 and the manifest, and nothing else.

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "context/app_context.h"
#include "resource_file.h"

namespace vorn::test {
namespace {

// The numbered resource types the fixture looks for; read_resource_file keeps each type as a bare
// number, so these are compared directly with Resource::type.
constexpr std::uint16_t RT_ICON = 3;
constexpr std::uint16_t RT_GROUP_ICON = 14;
constexpr std::uint16_t RT_VERSION = 16;
constexpr std::uint16_t RT_MANIFEST = 24;

// Reads the whole file in binary mode so icon and manifest bytes arrive unchanged; a missing file
// throws, which fails the test instead of comparing against empty text.
std::string read_file(const char* path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error(std::string("cannot read ") + path);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

class WindowsResources : public testing::Test {
protected:
    // Each test gets its own fixture, so the .res file is read and parsed again for every test; a
    // malformed file throws from read_resource_file during construction and fails that test.
    const std::vector<Resource> resources = read_resource_file(read_file(VORN_WINDOWS_RES));

    // Returns the first resource of that type and name whatever its language; throws when there is
    // none, so a missing resource fails the test instead of dereferencing end().
    const Resource& find(std::uint16_t type, std::uint16_t name) const {
        auto it = std::find_if(resources.begin(), resources.end(),
                               [&](const Resource& r) { return r.type == type && r.name == name; });
        if (it == resources.end()) throw std::runtime_error("resource missing");
        return *it;
    }
};

TEST_F(WindowsResources, HoldTheVersionBlockTheIconGroupAndTheManifestOnly) {
    // Triples of type, name and language, sorted so the check ignores the order windres writes;
    // tuples sort by type first, giving the expected order: icons 1 to 7 (type 3), then the group
    // (14), the version (16) and the manifest (24).
    std::vector<std::tuple<std::uint16_t, std::uint16_t, std::uint16_t>> found;
    for (const Resource& r : resources) found.emplace_back(r.type, r.name, r.language);
    std::sort(found.begin(), found.end());
    // Every resource language neutral.
    const std::vector<std::tuple<std::uint16_t, std::uint16_t, std::uint16_t>> expected = {
        {RT_ICON, 1, 0},       {RT_ICON, 2, 0},    {RT_ICON, 3, 0},        {RT_ICON, 4, 0},
        {RT_ICON, 5, 0},       {RT_ICON, 6, 0},    {RT_ICON, 7, 0},        {RT_GROUP_ICON, 32512, 0},
        {RT_VERSION, 1, 0},    {RT_MANIFEST, 1, 0},
    };
    // Comparing whole vectors also catches an extra or a duplicated resource, not only a missing
    // one.
    EXPECT_EQ(found, expected);
}

TEST_F(WindowsResources, VersionBlockNamesTheProductAndItsVersion) {
    // The expected texts come from the application's own context, so the resources must follow the
    // package metadata; the literal checks further down then pin that context itself.
    const context::AppContext app = context::build_app_context();
    const VersionNode root = read_version_block(find(RT_VERSION, 1).data);
    EXPECT_EQ(root.key, "VS_VERSION_INFO");

    // VS_FIXEDFILEINFO: thirteen 32-bit fields.
    ASSERT_EQ(root.value.size(), 52u);
    // field(i) is the i-th little-endian 32-bit word of the fixed info; le32 throws if i points
    // past the 52 bytes.
    const auto field = [&](std::size_t i) { return le32(root.value, 4 * i); };
    const core::SemanticVersion& version = app.package.version;
    // The most significant word packs major above minor, the least significant packs patch above a
    // zero fourth part: for 1.1.0, high is 1 << 16 | 1 = 0x00010001 and low is 0.
    const auto high = static_cast<std::uint32_t>(version.major << 16 | version.minor);
    const auto low = static_cast<std::uint32_t>(version.patch << 16);
    EXPECT_EQ(field(0), 0xFEEF04BDu);  // signature
    EXPECT_EQ(field(2), high);         // file version 1.1.0.0
    EXPECT_EQ(field(3), low);
    EXPECT_EQ(field(4), high);         // product version 1.1.0.0
    EXPECT_EQ(field(5), low);
    EXPECT_EQ(field(6), 0u);           // no flags
    EXPECT_EQ(field(7), 0u);
    EXPECT_EQ(field(8), 0x00040004u);  // Windows NT, Win32 interface
    EXPECT_EQ(field(9), 1u);           // application
    EXPECT_EQ(field(10), 0u);
    EXPECT_EQ(field(11), 0u);          // no date
    EXPECT_EQ(field(12), 0u);

    ASSERT_EQ(root.children.size(), 2u);
    const VersionNode& strings = root.children[0];
    EXPECT_EQ(strings.key, "StringFileInfo");
    ASSERT_EQ(strings.children.size(), 1u);
    const VersionNode& table = strings.children[0];
    EXPECT_EQ(table.key, "000004b0");  // language neutral, UTF-16
    // A map makes the comparison ignore the order of the strings; emplace returning false on
    // .second flags a key written twice, which the map alone would silently keep once.
    std::map<std::string, std::string> values;
    for (const VersionNode& value : table.children) {
        EXPECT_TRUE(value.text) << value.key;
        EXPECT_TRUE(value.children.empty()) << value.key;
        EXPECT_TRUE(values.emplace(value.key, value.value).second) << value.key;
    }
    const std::map<std::string, std::string> expected = {
        {"CompanyName", app.package.authors}, {"FileDescription", app.product_name},
        {"FileVersion", app.version},         {"ProductName", app.product_name},
        {"ProductVersion", app.version},
    };
    EXPECT_EQ(values, expected);
    EXPECT_EQ(expected.at("CompanyName"), "VORN");
    EXPECT_EQ(expected.at("FileDescription"), "VORN Agenda");
    EXPECT_EQ(expected.at("FileVersion"), "1.1.0");

    const VersionNode& variables = root.children[1];
    EXPECT_EQ(variables.key, "VarFileInfo");
    ASSERT_EQ(variables.children.size(), 1u);
    EXPECT_EQ(variables.children[0].key, "Translation");
    // Two little-endian 16-bit words, language 0x0000 then code page 0x04B0.
    EXPECT_EQ(variables.children[0].value, std::string("\x00\x00\xB0\x04", 4));  // neutral, code page 1200
}

// Width and height of a PNG image from its IHDR; 0 when the bytes are not a
// PNG image in 8-bit RGBA (32 bits per pixel).
std::uint32_t rgba8_png_size(const std::string& png) {
    // 33 bytes is the 8-byte signature, the chunk's 4-byte length and 4-byte type, 13 bytes of
    // IHDR data and its 4-byte CRC; width is at 16, height at 20, bit depth at 24 and colour type
    // at 25.
    if (png.size() < 33 || png.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0 || png.compare(12, 4, "IHDR") != 0) return 0;
    auto be32 = [&png](std::size_t at) {
        std::uint32_t value = 0;
        for (std::size_t i = 0; i < 4; ++i) value = value << 8 | static_cast<unsigned char>(png[at + i]);
        return value;
    };
    // Only square images count: differing width and height return 0, as does any depth other than
    // 8 or any colour type other than 6 (RGBA).
    if (be32(16) != be32(20) || png[24] != 8 || png[25] != 6) return 0;
    return be32(16);
}

TEST_F(WindowsResources, IconGroupHoldsSevenPngImagesTheLargestTheApplicationIcon) {
    const std::string group = find(RT_GROUP_ICON, 32512).data;
    // GRPICONDIR: reserved, type 1 (icons), count; then 14-byte entries.
    ASSERT_GE(group.size(), 6u);
    EXPECT_EQ(le16(group, 0), 0);
    EXPECT_EQ(le16(group, 2), 1);
    const std::size_t count = le16(group, 4);
    // The group must be exactly the 6-byte header plus its entries: with 7 entries, 6 + 14 * 7 =
    // 104 bytes.
    ASSERT_EQ(group.size(), 6 + 14 * count);

    // Entries must appear smallest first, matched to the group's entries by index.
    const std::uint32_t sizes[] = {16, 24, 32, 48, 64, 128, 256};
    ASSERT_EQ(count, std::size(sizes));
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t at = 6 + 14 * i;
        const std::uint32_t size = sizes[i];
        SCOPED_TRACE(testing::Message() << size << " pixels");
        // A width or height of 256 is written 0.
        EXPECT_EQ(static_cast<unsigned char>(group[at]), size % 256);
        EXPECT_EQ(static_cast<unsigned char>(group[at + 1]), size % 256);
        EXPECT_EQ(le16(group, at + 4), 1);   // planes
        EXPECT_EQ(le16(group, at + 6), 32);  // bits per pixel
        // The entry's 16-bit word at offset 12 names the RT_ICON resource, and its 32-bit word at
        // offset 8 must equal that image's byte count.
        const Resource& image = find(RT_ICON, le16(group, at + 12));
        EXPECT_EQ(le32(group, at + 8), image.data.size());
        EXPECT_EQ(rgba8_png_size(image.data), size);
        if (size == 256) {
            // Only the 256-pixel image is compared byte for byte with the application icon; the
            // smaller ones are checked only for PNG format and size.
            EXPECT_TRUE(image.data == read_file(VORN_APP_ICON)) << "not the bytes of app-icon.png";
        }
    }
}

TEST_F(WindowsResources, ManifestAsksForTheCommonControlsVersion6) {
    const std::string manifest = find(RT_MANIFEST, 1).data;
    // The manifest must be embedded unchanged from its source file, and that file must ask for
    // common controls version 6.
    EXPECT_EQ(manifest, read_file(VORN_WINDOWS_MANIFEST));
    EXPECT_NE(manifest.find("name=\"Microsoft.Windows.Common-Controls\" version=\"6.0.0.0\""), std::string::npos);
}

}  // namespace
}  // namespace vorn::test
