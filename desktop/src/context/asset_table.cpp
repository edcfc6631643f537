/*
 * Looks up and decompresses the files embedded in the executable. find probes the generated slot
 * array with the same FNV-1a hash and linear probing that build_asset_slots used, and bytes and
 * the own-origin server decompress the entry it returns with brotli. script_hashes merges the
 * global and per-page hash lists for the page policy.
 */
#include "context/asset_table.h"

#include <brotli/decode.h>

#include "context/asset_hash.h"

namespace vorn::context {

const AssetEntry* AssetTable::find(std::string_view path) const {
    if (slots_.empty()) return nullptr;
    // The slot count is a power of two, so masking with size - 1 wraps an index the way a modulo
    // would.
    const std::size_t mask = slots_.size() - 1;
    std::size_t slot = static_cast<std::size_t>(asset_path_hash(path)) & mask;
    for (std::size_t probes = 0; probes < slots_.size(); ++probes) {
        const std::int32_t index = slots_[slot];
        // An empty slot ends the probe chain: insertion put each path in the first free slot at or
        // after its home slot, so a path not met by now is absent.
        if (index < 0) return nullptr;
        const AssetEntry& entry = entries_[static_cast<std::size_t>(index)];
        if (entry.path == path) return &entry;
        slot = (slot + 1) & mask;
    }
    return nullptr;
}

std::optional<std::string> AssetTable::decompress(const AssetEntry& entry) {
    // The buffer is sized from the recorded served size. A stream that decodes to a different
    // length is rejected, so the caller never gets a partial file.
    std::string out(entry.served_size, '\0');
    std::size_t decoded = out.size();
    auto* buffer = reinterpret_cast<std::uint8_t*>(out.data());
    const BrotliDecoderResult result = BrotliDecoderDecompress(entry.stored_size, entry.data, &decoded, buffer);
    if (result != BROTLI_DECODER_RESULT_SUCCESS || decoded != entry.served_size) return std::nullopt;
    return out;
}

std::optional<std::string> AssetTable::bytes(std::string_view path) const {
    const AssetEntry* entry = find(path);
    if (entry == nullptr) return std::nullopt;
    return decompress(*entry);
}

std::vector<std::string> AssetTable::paths() const {
    std::vector<std::string> all;
    all.reserve(entries_.size());
    for (const AssetEntry& entry : entries_) all.emplace_back(entry.path);
    return all;
}

std::vector<std::string> AssetTable::script_hashes(std::string_view path) const {
    std::vector<std::string> hashes(global_hashes_.begin(), global_hashes_.end());
    const AssetEntry* entry = find(path);
    if (entry != nullptr && entry->has_page_list) hashes.insert(hashes.end(), entry->page_hashes.begin(), entry->page_hashes.end());
    return hashes;
}

}  // namespace vorn::context
