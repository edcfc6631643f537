#include "framework/downloads_folder.h"

#ifdef _WIN32
#include <windows.h>
#include <knownfolders.h>
#include <shlobj.h>
#endif

namespace vorn::fw {

#ifdef _WIN32
core::Result<std::filesystem::path> known_downloads_folder() {
    PWSTR folder = nullptr;
    const HRESULT found = SHGetKnownFolderPath(FOLDERID_Downloads, KF_FLAG_DEFAULT, nullptr, &folder);
    // The text is the caller's to free, even when the call fails.
    std::filesystem::path path;
    if (SUCCEEDED(found) && folder != nullptr) path = std::filesystem::path(folder);  // wide text
    CoTaskMemFree(folder);
    if (path.empty()) return core::fail(ERR_NO_DOWNLOADS_FOLDER);
    return path;
}
#endif

}  // namespace vorn::fw
