/*
 * Replaces whatever stands at a path with a newly created file holding the given bytes, flushed to
 * disk, through Win32 calls on Windows and POSIX calls elsewhere. Both versions unlink first,
 * create exclusively without following links, and loop until every byte is written.
 */
#include "shell/new_file.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace vorn::shell {

#ifdef _WIN32

bool write_new_file(const std::filesystem::path& path, std::string_view bytes, std::filesystem::perms,
                    Umask) {
    if (DeleteFileW(path.c_str()) == 0 && GetLastError() != ERROR_FILE_NOT_FOUND) return false;
    // CREATE_NEW fails on any name that exists; a reparse point is opened
    // itself, never followed.
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    bool written = true;
    std::size_t done = 0;
    while (written && done < bytes.size()) {
        const std::size_t left = bytes.size() - done;
        // WriteFile takes a DWORD count, so writes go in chunks of at most 2^30 bytes; a 3 GiB
        // buffer takes three calls.
        const DWORD chunk = left > 0x40000000 ? 0x40000000 : static_cast<DWORD>(left);
        DWORD count = 0;
        written = WriteFile(file, bytes.data() + done, chunk, &count, nullptr) != 0 && count > 0;
        done += count;
    }
    const bool flushed = written && FlushFileBuffers(file) != 0;
    const bool closed = CloseHandle(file) != 0;
    return written && flushed && closed;
}

#else

bool write_new_file(const std::filesystem::path& path, std::string_view bytes, std::filesystem::perms mode,
                    Umask umask) {
    if (::unlink(path.c_str()) != 0 && errno != ENOENT) return false;
    const auto permissions = static_cast<mode_t>(mode & std::filesystem::perms::mask);
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, permissions);
    if (fd < 0) return false;
    // The mode given to open is narrowed by the umask, so when it is to be ignored fchmod sets the
    // exact bits afterwards: 0644 under umask 077 is created 0600, then set to 0644.
    bool written = umask == Umask::applies || ::fchmod(fd, permissions) == 0;
    std::size_t done = 0;
    while (written && done < bytes.size()) {
        const ssize_t count = ::write(fd, bytes.data() + done, bytes.size() - done);
        // An interrupted write is retried; a zero-byte write ends the loop as a failure.
        if (count < 0 && errno == EINTR) continue;
        written = count > 0;
        if (written) done += static_cast<std::size_t>(count);
    }
    // The data must be on disk before a rename makes it the real file:
    // otherwise a power loss could leave an empty file behind.
    const bool flushed = written && ::fsync(fd) == 0;
    const bool closed = ::close(fd) == 0;
    return written && flushed && closed;
}

#endif

}  // namespace vorn::shell
