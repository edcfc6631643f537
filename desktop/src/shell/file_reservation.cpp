#include "shell/file_reservation.h"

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

Reservation reserve_file(const std::filesystem::path& path) {
    // CREATE_NEW fails on any name that exists; a reparse point (a link) is
    // opened itself, never followed.
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        return error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS ? Reservation::taken : Reservation::failed;
    }
    CloseHandle(file);
    return Reservation::made;
}

void release_reserved_file(const std::filesystem::path& path) {
    WIN32_FILE_ATTRIBUTE_DATA found{};
    if (GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &found) == 0) return;
    const DWORD not_plain = FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT;
    if ((found.dwFileAttributes & not_plain) != 0 || found.nFileSizeHigh != 0 || found.nFileSizeLow != 0) return;
    DeleteFileW(path.c_str());
}

#else

Reservation reserve_file(const std::filesystem::path& path) {
    // With O_CREAT and O_EXCL, open(2) fails on any name that exists, a link
    // included, whatever it points to.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) return errno == EEXIST ? Reservation::taken : Reservation::failed;
    ::close(fd);
    return Reservation::made;
}

void release_reserved_file(const std::filesystem::path& path) {
    struct stat found {};
    if (::lstat(path.c_str(), &found) != 0 || !S_ISREG(found.st_mode) || found.st_size != 0) return;
    ::unlink(path.c_str());
}

#endif

}  // namespace vorn::shell
