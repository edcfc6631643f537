#pragma once
// The local screen's files carried in the executable: each file brotli
// compressed under its path ("/index.html", "/assets/app-icon.png"), with the
// script hashes that the content security policy admits. The table is
// generated at build time and never changes while the program runs.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vorn::context {

struct AssetEntry {
    std::string_view path;
    const unsigned char* data = nullptr;  // brotli stream
    std::size_t stored_size = 0;
    std::size_t served_size = 0;
    // The page hash list of an HTML page (the digests of its inline scripts);
    // other files have none.
    bool has_page_list = false;
    std::span<const std::string_view> page_hashes;
};

class AssetTable {
public:
    AssetTable(std::span<const AssetEntry> entries, std::span<const std::int32_t> slots,
               std::span<const std::string_view> global_hashes)
        : entries_(entries), slots_(slots), global_hashes_(global_hashes) {}

    // The entry stored under exactly this path, or nullptr.
    const AssetEntry* find(std::string_view path) const;
    // The served bytes of a path, decompressed anew into a buffer of the
    // caller's; nullopt when the path is not in the table or its stream is
    // damaged.
    std::optional<std::string> bytes(std::string_view path) const;
    static std::optional<std::string> decompress(const AssetEntry& entry);
    // Every path, in table order.
    std::vector<std::string> paths() const;
    // The global hash list followed by the path's page hash list (the global
    // list alone when the path has none).
    std::vector<std::string> script_hashes(std::string_view path) const;

    std::span<const AssetEntry> entries() const { return entries_; }
    // One "'sha256-…'" source per script file, "/platform-toolbar.js" and
    // "/main.js" first.
    std::span<const std::string_view> global_hashes() const { return global_hashes_; }

private:
    std::span<const AssetEntry> entries_;
    std::span<const std::int32_t> slots_;
    std::span<const std::string_view> global_hashes_;
};

// The table made from the repository's src/ folder when the program was built.
const AssetTable& embedded_assets();

}  // namespace vorn::context
