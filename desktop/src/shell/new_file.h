#pragma once
// Writing a file under a name of its own before it is renamed over the file
// it replaces: whatever stands at that name, a symbolic link included, is
// removed first and never written through.

#include <filesystem>
#include <string_view>

namespace vorn::shell {

// Whether the process's umask narrows the permissions asked for (POSIX).
enum class Umask { applies, ignored };

// Removes what stands at `path`, creates a new file there exclusively
// without following a link (a name that appears again in between makes the
// write fail), writes `bytes` and flushes them to disk. `mode` gives the
// file's permissions on POSIX systems; a Windows file takes its folder's.
// False when any step fails; a file that was created then stays behind.
bool write_new_file(const std::filesystem::path& path, std::string_view bytes, std::filesystem::perms mode,
                    Umask umask);

}  // namespace vorn::shell
