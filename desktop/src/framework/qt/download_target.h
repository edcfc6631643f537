#pragma once
// Where a download is saved, between the web engine's proposal and Qt's
// download request, which takes a folder and a file name apart.

#include <filesystem>
#include <string_view>

namespace vorn::fw {

// The engine's proposal as one path (its folder joined with its file name),
// or nothing (an empty path) when that folder is not the engine's download
// folder. The engine makes its proposal from the name that the server
// (Content-Disposition) or the page (a link's download attribute) gave, as
// given: a name holding path separators ("../../.bashrc", "/etc/profile",
// "a/b.txt") moves the proposal to another folder, which Qt would create.
// The folders are compared as written, after dot segments and repeated or
// final separators are removed.
std::filesystem::path proposed_download_path(std::string_view download_folder, std::string_view proposed_folder,
                                             std::string_view file_name);

// Whether a destination names a file that Qt can be given as a folder and a
// file name: an absolute path whose last component is neither "." nor "..".
bool is_file_destination(const std::filesystem::path& destination);

}  // namespace vorn::fw
