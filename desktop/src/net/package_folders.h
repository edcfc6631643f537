#pragma once
// The private folders that update packages are written into, in the user's
// temporary folder. A run of the program holds each folder it makes for as
// long as it uses it; the run's end removes those it still has, and the next
// start removes those that a run which could not end (a killed one) left.

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string_view>

#include "core/result.h"

namespace vorn::net {

inline constexpr std::string_view PACKAGE_FOLDER_PREFIX = "vorn-agenda-update-";
// Why what the program would still write of a package is refused once it ends.
inline constexpr std::string_view ERR_PROGRAM_ENDING = "the program is ending";

// "the update package could not be written: <what>".
core::Failure package_write_failure(std::string_view what);

// What keeps other runs of the program from taking a folder for left
// behind: an exclusive lock (a handle that shares no deletion on Windows)
// that ends with the process, however it ends.
class FolderHold;

class PackageFolders {
public:
    // The folders of the program's run: the installation makes its folders
    // here, and the program's end empties it.
    static PackageFolders& of_program();

    PackageFolders();
    ~PackageFolders();
    PackageFolders(const PackageFolders&) = delete;
    PackageFolders& operator=(const PackageFolders&) = delete;

    // A new directory private to the user in the temporary folder, named
    // PACKAGE_FOLDER_PREFIX and a random part, held until `close`. Fails
    // once the run has ended.
    core::Result<std::filesystem::path> open();
    // Lets go of a folder of `open`: removed with everything in it, unless
    // kept (an installer runs from it).
    void close(const std::filesystem::path& directory, bool keep);
    // True once the run has ended: a download still in progress stops.
    bool ended() const;
    // The program ends: no folder opens any more, and those still open are
    // removed. One that cannot go yet (on Windows, while its download file
    // is still open) is waited for up to `patience`, then removed.
    void end(std::chrono::milliseconds patience);

private:
    mutable std::mutex mutex_;
    std::condition_variable closed_;
    // Each open folder with its hold; end() lets go of the holds.
    std::map<std::filesystem::path, std::unique_ptr<FolderHold>> open_;
    bool ended_ = false;
};

// Removes from the temporary folder the package folders that no running
// program holds: directories (never a link) named PACKAGE_FOLDER_PREFIX and
// a random part, the user's own. Anything else is left as it is.
void remove_left_package_folders();

}  // namespace vorn::net
