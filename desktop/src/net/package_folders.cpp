#include "net/package_folders.h"

#include <optional>
#include <string>
#include <system_error>
#include <vector>

#ifdef _WIN32
#include <windows.h>

#include <sodium.h>
#else
#include <cerrno>
#include <cstdlib>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "core/utf8_path.h"

namespace vorn::net {

namespace fs = std::filesystem;

namespace {

// The random part: mkdtemp's six letters and digits, or a number of up to
// ten digits on Windows.
constexpr std::size_t RANDOM_PART_MAX = 10;

bool is_package_folder_name(std::string_view name) {
    if (!name.starts_with(PACKAGE_FOLDER_PREFIX)) return false;
    const std::string_view random = name.substr(PACKAGE_FOLDER_PREFIX.size());
    if (random.empty() || random.size() > RANDOM_PART_MAX) return false;
    for (const char c : random) {
        const bool alphanumeric = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        if (!alphanumeric) return false;
    }
    return true;
}

core::Result<fs::path> make_private_directory() {
    std::error_code error;
    const fs::path root = fs::temp_directory_path(error);
    if (error) return package_write_failure(error.message());
#ifdef _WIN32
    // The user's temporary folder on Windows is the user's own.
    for (int attempt = 0; attempt < 100; ++attempt) {
        const fs::path dir = root / (std::string(PACKAGE_FOLDER_PREFIX) + std::to_string(randombytes_random()));
        if (fs::create_directory(dir, error)) return dir;
        if (error) return package_write_failure(error.message());
    }
    return package_write_failure("no new temporary directory");
#else
    std::string pattern = core::path_to_utf8(root / (std::string(PACKAGE_FOLDER_PREFIX) + "XXXXXX"));
    if (::mkdtemp(pattern.data()) == nullptr) return package_write_failure(std::generic_category().message(errno));
    return core::utf8_to_path(pattern);
#endif
}

}  // namespace

core::Failure package_write_failure(std::string_view what) {
    return core::fail("the update package could not be written: " + std::string(what));
}

class FolderHold {
public:
    enum class Purpose {
        Use,      // the run that made the folder, for as long as it uses it
        Removal,  // a check that the folder is free, let go of before removing it
    };

    // None when `dir` is not a directory of the user's own (a link is none),
    // or when a hold on it exists already, in this process or another.
    static std::unique_ptr<FolderHold> take(const fs::path& dir, Purpose purpose) {
#ifdef _WIN32
        // A user's handle shares reading and writing, not deletion: what asks
        // for deletion while it is open (a removal, another run's check) is
        // refused. The check asks for deletion itself, and shares it.
        const DWORD access = purpose == Purpose::Use ? FILE_LIST_DIRECTORY : DELETE | FILE_READ_ATTRIBUTES;
        const DWORD sharing =
            FILE_SHARE_READ | FILE_SHARE_WRITE | (purpose == Purpose::Use ? DWORD{0} : DWORD{FILE_SHARE_DELETE});
        const HANDLE handle = CreateFileW(dir.c_str(), access, sharing, nullptr, OPEN_EXISTING,
                                          FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
        if (handle == INVALID_HANDLE_VALUE) return nullptr;
        std::unique_ptr<FolderHold> hold(new FolderHold(handle));
        BY_HANDLE_FILE_INFORMATION info{};
        if (GetFileInformationByHandle(handle, &info) == 0) return nullptr;
        const bool directory = (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        const bool link = (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
        return directory && !link ? std::move(hold) : nullptr;
#else
        (void)purpose;
        // O_NOFOLLOW: a link named like a folder is no folder.
        const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) return nullptr;
        std::unique_ptr<FolderHold> hold(new FolderHold(fd));
        struct stat status {};
        if (::fstat(fd, &status) != 0 || status.st_uid != ::geteuid()) return nullptr;
        // The lock belongs to this open description of the directory: a
        // second one, even in this process, is refused, and the lock ends
        // with the process.
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) return nullptr;
        return hold;
#endif
    }

    ~FolderHold() {
#ifdef _WIN32
        CloseHandle(handle_);
#else
        ::close(fd_);
#endif
    }
    FolderHold(const FolderHold&) = delete;
    FolderHold& operator=(const FolderHold&) = delete;

private:
#ifdef _WIN32
    explicit FolderHold(HANDLE handle) : handle_(handle) {}
    HANDLE handle_;
#else
    explicit FolderHold(int fd) : fd_(fd) {}
    int fd_;
#endif
};

PackageFolders& PackageFolders::of_program() {
    // Never destroyed: a download may still use it while the process ends.
    static PackageFolders* const folders = new PackageFolders;
    return *folders;
}

PackageFolders::PackageFolders() = default;
PackageFolders::~PackageFolders() = default;

core::Result<fs::path> PackageFolders::open() {
    std::lock_guard lock(mutex_);
    if (ended_) return package_write_failure(ERR_PROGRAM_ENDING);
    core::Result<fs::path> dir = make_private_directory();
    if (!dir) return dir;
    std::unique_ptr<FolderHold> hold = FolderHold::take(*dir, FolderHold::Purpose::Use);
    if (!hold) {
        std::error_code ignored;
        fs::remove(*dir, ignored);
        return package_write_failure("the new temporary directory cannot be held");
    }
    open_[*dir] = std::move(hold);
    return dir;
}

void PackageFolders::close(const fs::path& directory, bool keep) {
    std::lock_guard lock(mutex_);
    // The hold goes first: on Windows it stands in the way of the removal.
    open_.erase(directory);
    if (!keep) {
        std::error_code ignored;
        fs::remove_all(directory, ignored);
    }
    closed_.notify_all();
}

bool PackageFolders::ended() const {
    std::lock_guard lock(mutex_);
    return ended_;
}

void PackageFolders::end(std::chrono::milliseconds patience) {
    const auto deadline = std::chrono::steady_clock::now() + patience;
    std::unique_lock lock(mutex_);
    ended_ = true;
    for (auto& [directory, hold] : open_) hold.reset();
    // A removed folder is no longer waited for; its download's own close
    // finds nothing left.
    const auto remove_open = [this] {
        std::erase_if(open_, [](const auto& entry) {
            std::error_code error;
            fs::remove_all(entry.first, error);
            return !error;
        });
    };
    remove_open();
    if (open_.empty()) return;
    closed_.wait_until(lock, deadline, [this] { return open_.empty(); });
    remove_open();
}

void remove_left_package_folders() {
    std::error_code error;
    const fs::path root = fs::temp_directory_path(error);
    if (error) return;
    std::vector<fs::path> found;
    for (fs::directory_iterator it(root, fs::directory_options::skip_permission_denied, error), end;
         !error && it != end; it.increment(error)) {
        if (is_package_folder_name(core::path_to_utf8(it->path().filename()))) found.push_back(it->path());
    }
    for (const fs::path& dir : found) {
        // Free, and so left by a run that has ended; the check lets go of it
        // before the removal, which it would stand in the way of on Windows.
        if (!FolderHold::take(dir, FolderHold::Purpose::Removal)) continue;
        std::error_code ignored;
        fs::remove_all(dir, ignored);
    }
}

}  // namespace vorn::net
