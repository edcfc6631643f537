/*
 * Maps a whole file read-only and unmaps it on destruction, with one Win32 path and one POSIX
 * path. open checks that the file's size fits in size_t and returns an empty MappedFile for a
 * zero-length file, without creating any mapping. Otherwise it releases the file and mapping
 * handles, or the descriptor, before returning, since the view alone keeps the file mapped. A
 * moved-from object holds null data, which the destructor skips.
 */
#include "net/mapped_file.h"

#include <cstdint>
#include <string>
#include <system_error>

#ifdef _WIN32
#include <windows.h>
#else
#include <cerrno>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace vorn::net {

namespace {

// Every failure carries the same English opening, followed by the system's own message.
core::Failure read_failure(const std::string& why) { return core::fail("the update package could not be read: " + why); }

#ifdef _WIN32
core::Failure system_failure() { return read_failure(std::system_category().message(static_cast<int>(GetLastError()))); }

// Closes a handle when the scope ends; the view outlives both handles.
struct HandleCloser {
    HANDLE handle;
    ~HandleCloser() {
        if (handle != nullptr && handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
    }
};
#else
core::Failure system_failure() { return read_failure(std::generic_category().message(errno)); }
#endif

}  // namespace

core::Result<MappedFile> MappedFile::open(const std::filesystem::path& file) {
#ifdef _WIN32
    const HandleCloser opened{CreateFileW(file.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                          FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr)};
    if (opened.handle == INVALID_HANDLE_VALUE) return system_failure();
    LARGE_INTEGER size{};
    if (GetFileSizeEx(opened.handle, &size) == 0) return system_failure();
    // On a 32-bit build, a file larger than SIZE_MAX bytes cannot be addressed through one view.
    if (static_cast<std::uint64_t>(size.QuadPart) > SIZE_MAX) return read_failure("too large to map");
    // A mapping of no bytes does not exist.
    if (size.QuadPart == 0) return MappedFile(nullptr, 0);
    const HandleCloser mapping{CreateFileMappingW(opened.handle, nullptr, PAGE_READONLY, 0, 0, nullptr)};
    if (mapping.handle == nullptr) return system_failure();
    // Offset 0 and a length of 0 map the file from its start to its end.
    const void* view = MapViewOfFile(mapping.handle, FILE_MAP_READ, 0, 0, 0);
    if (view == nullptr) return system_failure();
    return MappedFile(view, static_cast<std::size_t>(size.QuadPart));
#else
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return system_failure();
    struct stat status {};
    if (::fstat(fd, &status) != 0) {
        // The message is built before close, which may change errno.
        const core::Failure failure = system_failure();
        ::close(fd);
        return failure;
    }
    if (static_cast<std::uintmax_t>(status.st_size) > SIZE_MAX) {
        ::close(fd);
        return read_failure("too large to map");
    }
    const auto size = static_cast<std::size_t>(status.st_size);
    if (size == 0) {
        ::close(fd);
        return MappedFile(nullptr, 0);
    }
    void* view = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
    // errno is read here, before close can change it.
    const core::Failure failure = view == MAP_FAILED ? system_failure() : core::Failure{};
    // The mapping holds the file; the descriptor is no longer needed.
    ::close(fd);
    if (view == MAP_FAILED) return failure;
    // Read once from start to end: read ahead, and pages behind may go.
    (void)::madvise(view, size, MADV_SEQUENTIAL);
    return MappedFile(view, size);
#endif
}

// Leaves the source empty, so that only one of the two destructors unmaps.
MappedFile::MappedFile(MappedFile&& other) noexcept : data_(other.data_), size_(other.size_) {
    other.data_ = nullptr;
    other.size_ = 0;
}

MappedFile::~MappedFile() {
    // An empty file or a moved-from object has no mapping to release.
    if (data_ == nullptr) return;
#ifdef _WIN32
    UnmapViewOfFile(data_);
#else
    ::munmap(const_cast<void*>(data_), size_);
#endif
}

}  // namespace vorn::net
