#pragma once
// A name held for a file that another writer fills later: an empty file
// created there exclusively, never through a link.

#include <filesystem>

namespace vorn::shell {

enum class Reservation {
    made,   // an empty file now stands at the name
    taken,  // something already stands there: a file, a folder, a link (dangling or not)
    failed  // the name cannot be created (folder missing or not writable, name too long, ...)
};

// Creates an empty file at `path`, exclusively and without following a link.
// POSIX: permissions 0666 narrowed by the umask, as any new file.
Reservation reserve_file(const std::filesystem::path& path);

// Removes the file at `path` when it is still an empty regular file (a
// reservation nothing filled); anything else there stays.
void release_reserved_file(const std::filesystem::path& path);

}  // namespace vorn::shell
