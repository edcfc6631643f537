/*
 * Builds an AssetTable in memory: each file's bytes are Brotli-compressed, and paths, hashes and
 * streams are copied into owned storage that the entries point into. Slots come from the paths in
 * entry order, and the table is made last over entries, slots and global hashes.
 */
#pragma once
// An asset table made in memory from (path, bytes) pairs, compressed like the
// generated one, for tests of the lookup and serving rules.

#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <brotli/encode.h>

#include "context/asset_hash.h"
#include "context/asset_table.h"

namespace vorn::test {

class TestAssetTable {
public:
    TestAssetTable(const std::vector<std::pair<std::string, std::string>>& files, std::vector<std::string> global_hashes,
                   const std::map<std::string, std::vector<std::string>>& page_lists = {}) {
        // Global hashes are stored before any entry; a deque keeps its existing elements in place
        // on emplace_back, so views into earlier strings stay valid as more are added.
        for (const std::string& hash : global_hashes) global_.push_back(store(hash));
        for (const auto& [path, bytes] : files) {
            context::AssetEntry entry;
            entry.path = store(path);
            // The stream lives in streams_ so data can point at it; stored_size is its compressed
            // length and served_size the length before compression.
            const std::string& stream = streams_.emplace_back(compress(bytes));
            entry.data = reinterpret_cast<const unsigned char*>(stream.data());
            entry.stored_size = stream.size();
            entry.served_size = bytes.size();
            // Only paths named in page_lists get a page list; a named path with no hashes still
            // has has_page_list set, which keeps an empty list apart from none.
            if (auto it = page_lists.find(path); it != page_lists.end()) {
                std::vector<std::string_view>& list = lists_.emplace_back();
                for (const std::string& hash : it->second) list.push_back(store(hash));
                entry.has_page_list = true;
                entry.page_hashes = list;
            }
            entries_.push_back(entry);
        }
        std::vector<std::string_view> paths;
        for (const context::AssetEntry& entry : entries_) paths.push_back(entry.path);
        slots_ = context::build_asset_slots(paths);
        table_ = std::make_unique<context::AssetTable>(entries_, slots_, global_);
    }

    const context::AssetTable& table() const { return *table_; }
    // Makes the stored stream of `path` unreadable.
    void damage(const std::string& path) {
        // Every entry with that path is cut; a path not in the table changes nothing.
        for (context::AssetEntry& entry : entries_) {
            if (entry.path == path) entry.stored_size = entry.stored_size / 2;
        }
    }

    static std::string compress(const std::string& bytes) {
        // The buffer is sized to Brotli's worst-case bound plus spare room; size goes in as that
        // capacity and comes back as the written length, which the resize keeps.
        std::string out(BrotliEncoderMaxCompressedSize(bytes.size()) + 16, '\0');
        std::size_t size = out.size();
        BrotliEncoderCompress(BROTLI_DEFAULT_QUALITY, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, bytes.size(),
                              reinterpret_cast<const std::uint8_t*>(bytes.data()), &size,
                              reinterpret_cast<std::uint8_t*>(out.data()));
        out.resize(size);
        return out;
    }

private:
    std::string_view store(const std::string& text) { return texts_.emplace_back(text); }

    std::deque<std::string> texts_;
    std::deque<std::string> streams_;
    std::deque<std::vector<std::string_view>> lists_;
    std::vector<context::AssetEntry> entries_;
    std::vector<std::int32_t> slots_;
    std::vector<std::string_view> global_;
    std::unique_ptr<context::AssetTable> table_;
};

}  // namespace vorn::test
