#pragma once
// Downloads of platform pages: saved without a question, in the folder the
// web view proposes or else the Downloads folder, under a cleaned name
// (download_name.h) that no other file or running download holds; the page
// is told at the start and at the end (page_alerts.h).

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "core/result.h"
#include "framework/app.h"
#include "framework/window.h"
#include "shell/download_name.h"
#include "shell/file_reservation.h"

namespace vorn::shell {

// Shown at the end of a download whose name was not recorded.
inline constexpr std::string_view UNRECORDED_DOWNLOAD_NAME = "le fichier";

std::string download_started_message(std::string_view name);
std::string download_succeeded_message(std::string_view name);
std::string download_failed_message(std::string_view name);

// The name the shell gives a download: the last segment of the address's
// path as written (percent-escapes kept); the default name when the address
// has no such segment.
std::string download_file_name(std::string_view address);

// The folder of a download whose place the shell chooses: the Downloads
// folder the system answers (`downloads`), else the temporary folder; each
// only when it is an absolute path. Nothing when neither is.
std::optional<std::filesystem::path> download_folder(const core::Result<std::filesystem::path>& downloads,
                                                     const std::optional<std::filesystem::path>& temporary);

// `folder` joined with `name`, or else with the first numbered name
// ("rapport (1).pdf", "rapport (2).pdf", ...) that `claim` reserves: the
// first one for which it answers `made`. Nothing once it answers `failed`.
// Each name is shortened to fit while the web view writes it
// (download_name_variant).
std::optional<std::filesystem::path> claim_destination(
    const std::filesystem::path& folder, std::string_view name,
    const std::function<Reservation(const std::filesystem::path&)>& claim);

// The download hook of a platform window: a download starts. Its folder is
// the one the web view proposes (an absolute destination), else the
// Downloads folder; its name the proposal's, else the address's, cleaned.
// The destination is always the shell's own choice: a name already taken
// (a file, a folder, a link even dangling, the web view's working file
// "<name>.download", a running download's name) gives the next numbered
// one, reserved as an empty file before the web view writes. A name too
// long for the folder with the working suffix is shortened, its extension
// kept. When no name can be reserved the destination is left empty: the
// download is cancelled.
void handle_download(fw::App& app, fw::Window& window, fw::DownloadStart& download);
// The download hook of a platform window: a download has finished. A failed
// one gives back the name it reserved.
void handle_download(fw::App& app, fw::Window& window, const fw::DownloadEnd& download);

}  // namespace vorn::shell
