#pragma once
// The user's Downloads folder as the system knows it. Linux: the Qt backend
// asks Qt (the XDG user folders); Windows: the Downloads known folder.

#include <filesystem>
#include <string_view>

#include "core/result.h"

namespace vorn::fw {

inline constexpr std::string_view ERR_NO_DOWNLOADS_FOLDER = "Dossier Téléchargements introuvable.";

#ifdef _WIN32
// The Downloads known folder of the current user (SHGetKnownFolderPath with
// FOLDERID_Downloads), not created when missing.
core::Result<std::filesystem::path> known_downloads_folder();
#endif

}  // namespace vorn::fw
