#pragma once
// The fixed hash table of the asset table: the generator computes the slots
// at build time, the program probes them with the same function.

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace vorn::context {

// 64-bit FNV-1a of the path's bytes.
constexpr std::uint64_t asset_path_hash(std::string_view path) {
    std::uint64_t hash = 0xcbf29ce484222325ULL;
    for (char c : path) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 0x100000001b3ULL;
    }
    return hash;
}

// Open addressing with linear probing over a power-of-two number of slots, at
// least twice the number of entries; a slot holds an entry index or -1.
inline std::vector<std::int32_t> build_asset_slots(const std::vector<std::string_view>& paths) {
    std::size_t size = 1;
    while (size < paths.size() * 2) size *= 2;
    std::vector<std::int32_t> slots(size, -1);
    for (std::size_t i = 0; i < paths.size(); ++i) {
        std::size_t slot = static_cast<std::size_t>(asset_path_hash(paths[i])) & (size - 1);
        while (slots[slot] != -1) slot = (slot + 1) & (size - 1);
        slots[slot] = static_cast<std::int32_t>(i);
    }
    return slots;
}

}  // namespace vorn::context
