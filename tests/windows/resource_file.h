#pragma once
// A reader of compiled Windows resource files (.res, as windres and rc write
// them) and of the version block's tree of nodes, for the resource tests.
// Malformed input throws std::runtime_error, which fails the test.

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "core/text.h"

namespace vorn::test {

struct Resource {
    std::uint16_t type = 0;  // numbered types only (RT_ICON 3, RT_GROUP_ICON 14, RT_VERSION 16, RT_MANIFEST 24)
    std::uint16_t name = 0;  // numbered names only
    std::uint16_t language = 0;
    std::string data;
};

inline std::uint16_t le16(std::string_view bytes, std::size_t at) {
    if (at + 2 > bytes.size()) throw std::runtime_error("truncated");
    return static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[at]) |
                                      static_cast<unsigned char>(bytes[at + 1]) << 8);
}

inline std::uint32_t le32(std::string_view bytes, std::size_t at) {
    return static_cast<std::uint32_t>(le16(bytes, at)) | static_cast<std::uint32_t>(le16(bytes, at + 2)) << 16;
}

inline std::size_t align4(std::size_t offset) { return (offset + 3) & ~std::size_t{3}; }

// Every resource of the file, in file order, without the leading empty entry.
inline std::vector<Resource> read_resource_file(std::string_view bytes) {
    std::vector<Resource> resources;
    std::size_t at = 0;
    while (at < bytes.size()) {
        const std::uint32_t data_size = le32(bytes, at);
        const std::uint32_t header_size = le32(bytes, at + 4);
        // Type and name: 0xFFFF and a number (names given as text are not used here).
        if (le16(bytes, at + 8) != 0xFFFF || le16(bytes, at + 12) != 0xFFFF) {
            throw std::runtime_error("a resource named by text");
        }
        Resource resource;
        resource.type = le16(bytes, at + 10);
        resource.name = le16(bytes, at + 14);
        // DataVersion (4), MemoryFlags (2), then LanguageId.
        resource.language = le16(bytes, at + 16 + 6);
        const std::size_t data_at = at + header_size;
        if (header_size < 32 || data_at + data_size > bytes.size()) throw std::runtime_error("truncated resource");
        resource.data = std::string(bytes.substr(data_at, data_size));
        if (!(resource.type == 0 && data_size == 0)) resources.push_back(std::move(resource));
        at = align4(data_at + data_size);
    }
    return resources;
}

// A node of a version block: its key, its value (text nodes: the text without
// the terminating NUL; binary nodes: the bytes) and its children.
struct VersionNode {
    std::string key;
    bool text = false;
    std::string value;
    std::vector<VersionNode> children;
};

// UTF-16 code units (ASCII and the rest of the BMP) as UTF-8, up to a NUL or
// the end; `units` receives the count read, the NUL included.
inline std::string read_utf16(std::string_view bytes, std::size_t at, std::size_t max_units, std::size_t& units) {
    std::string out;
    for (units = 0; units < max_units;) {
        const std::uint16_t unit = le16(bytes, at + 2 * units);
        ++units;
        if (unit == 0) break;
        if (unit >= 0xD800 && unit <= 0xDFFF) throw std::runtime_error("surrogate in a version block");
        core::append_utf8(out, unit);
    }
    return out;
}

inline VersionNode read_version_node(std::string_view bytes, std::size_t at, std::size_t& next) {
    const std::size_t length = le16(bytes, at);
    const std::size_t value_length = le16(bytes, at + 2);
    const std::uint16_t type = le16(bytes, at + 4);
    const std::size_t end = at + length;
    if (length < 6 || end > bytes.size() || type > 1) throw std::runtime_error("malformed version node");
    VersionNode node;
    node.text = type == 1;
    std::size_t units = 0;
    node.key = read_utf16(bytes, at + 6, (end - at - 6) / 2, units);
    std::size_t cursor = align4(at + 6 + 2 * units);
    if (node.text) {
        std::size_t read = 0;
        if (value_length > 0) node.value = read_utf16(bytes, cursor, value_length, read);
        cursor = align4(cursor + 2 * value_length);
    } else {
        if (cursor + value_length > end) throw std::runtime_error("malformed version value");
        node.value = std::string(bytes.substr(cursor, value_length));
        cursor = align4(cursor + value_length);
    }
    while (cursor < end) {
        std::size_t after = 0;
        node.children.push_back(read_version_node(bytes, cursor, after));
        cursor = align4(after);
    }
    next = end;
    return node;
}

inline VersionNode read_version_block(std::string_view bytes) {
    std::size_t end = 0;
    return read_version_node(bytes, 0, end);
}

}  // namespace vorn::test
