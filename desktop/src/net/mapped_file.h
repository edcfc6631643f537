#pragma once
// A file read through a read-only mapping of it: its bytes are the file's
// own pages, read in as they are used and dropped again when memory runs
// short, never a copy in the program's private memory.

#include <cstddef>
#include <filesystem>
#include <string_view>

#include "core/result.h"

namespace vorn::net {

class MappedFile {
public:
    // Maps the whole file (an empty file maps to no bytes). Fails with an
    // English description. The file must not shrink while it is mapped:
    // the package folders that use this are private to the user.
    static core::Result<MappedFile> open(const std::filesystem::path& file);
    MappedFile(MappedFile&& other) noexcept;
    MappedFile& operator=(MappedFile&&) = delete;
    ~MappedFile();

    std::string_view bytes() const { return {static_cast<const char*>(data_), size_}; }

private:
    MappedFile(const void* data, std::size_t size) : data_(data), size_(size) {}
    const void* data_ = nullptr;
    std::size_t size_ = 0;
};

}  // namespace vorn::net
