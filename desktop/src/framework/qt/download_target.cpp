/*
 * Turns the engine's proposal into one path only when its folder matches the download folder and
 * its file name is a single plain component, and checks that a destination splits into a folder
 * and a file name.
 */
#include "framework/qt/download_target.h"

#include "core/utf8_path.h"

namespace vorn::fw {

namespace {

namespace fs = std::filesystem;

bool is_dot_name(const fs::path& name) { return name == "." || name == ".."; }

// "/a/./b//", "/a/b" and "/a/c/../b/" all give "/a/b/".
fs::path folder_form(std::string_view folder) { return (core::utf8_to_path(folder) / "").lexically_normal(); }

}  // namespace

fs::path proposed_download_path(std::string_view download_folder, std::string_view proposed_folder,
                                std::string_view file_name) {
    if (download_folder.empty() || folder_form(proposed_folder) != folder_form(download_folder)) return {};
    const fs::path name = core::utf8_to_path(file_name);
    // A name with a parent such as "a/b.txt" or "../x", or one that is "." or "..", gives an empty
    // path, so the result stays in the proposed folder.
    if (name.empty() || name.has_parent_path() || !name.has_filename() || is_dot_name(name)) return {};
    return core::utf8_to_path(proposed_folder) / name;
}

bool is_file_destination(const fs::path& destination) {
    return destination.is_absolute() && destination.has_filename() && !is_dot_name(destination.filename());
}

}  // namespace vorn::fw
