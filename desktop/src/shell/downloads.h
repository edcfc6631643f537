#pragma once
// Downloads of platform pages: saved without a question where the web view
// proposes, or in the Downloads folder when it proposes no absolute path;
// the page is told at the start and at the end (page_alerts.h).

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "core/result.h"
#include "framework/app.h"
#include "framework/window.h"

namespace vorn::shell {

inline constexpr std::string_view DEFAULT_DOWNLOAD_NAME = "telechargement-vorn";
// Shown at the end of a download whose name was not recorded.
inline constexpr std::string_view UNRECORDED_DOWNLOAD_NAME = "le fichier";

std::string download_started_message(std::string_view name);
std::string download_succeeded_message(std::string_view name);
std::string download_failed_message(std::string_view name);

// The name the shell gives a download: the last segment of the address's
// path as written (percent-escapes kept), without leading dots, which would
// make a hidden file that can change how other programs behave; the default
// name when the address has no such segment or nothing is left of it.
std::string download_file_name(std::string_view address);

// The folder of a download whose place the shell chooses: the Downloads
// folder the system answers (`downloads`), else the temporary folder; each
// only when it is an absolute path. Nothing when neither is.
std::optional<std::filesystem::path> download_folder(const core::Result<std::filesystem::path>& downloads,
                                                     const std::optional<std::filesystem::path>& temporary);

// `folder` joined with `name`, or, when `taken` says so, with the first free
// numbered name ("rapport (1).pdf", "rapport (2).pdf", ...): a destination
// the shell chooses never replaces an existing file.
std::filesystem::path free_destination(const std::filesystem::path& folder, std::string_view name,
                                       const std::function<bool(const std::filesystem::path&)>& taken);

// The download hook of a platform window: a download starts. A destination
// that is empty or not absolute is replaced; the download always proceeds.
void handle_download(fw::App& app, fw::Window& window, fw::DownloadStart& download);
// The download hook of a platform window: a download has finished.
void handle_download(fw::App& app, fw::Window& window, const fw::DownloadEnd& download);

}  // namespace vorn::shell
