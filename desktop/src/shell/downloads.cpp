#include "shell/downloads.h"

#include <optional>
#include <set>
#include <system_error>

#include "core/text.h"
#include "core/url.h"
#include "core/utf8_path.h"
#include "shell/app_state.h"
#include "shell/page_alerts.h"

namespace vorn::shell {

namespace fs = std::filesystem;

namespace {

// "rapport.pdf", 2 -> "rapport (2).pdf"; a name without extension takes the
// number at its end.
std::string numbered(std::string_view name, unsigned number) {
    const std::size_t dot = name.rfind('.');
    const std::size_t stem_end = dot == std::string_view::npos || dot == 0 ? name.size() : dot;
    std::string out(name.substr(0, stem_end));
    out += " (" + std::to_string(number) + ")";
    out += name.substr(stem_end);
    return out;
}

// The names that running downloads show: a file that is still being written
// may not be on disk yet.
std::set<std::string> running_names(AppState* state) {
    std::set<std::string> names;
    if (state == nullptr) return names;
    auto downloads = state->downloads.lock();
    if (downloads.poisoned()) return names;
    for (const auto& [address, name] : *downloads) names.insert(name);
    return names;
}

std::optional<fs::path> temporary_folder() {
    std::error_code error;
    fs::path temporary = fs::temp_directory_path(error);
    if (error) return std::nullopt;
    return temporary;
}

std::string shown_name(const fs::path& destination) { return core::to_valid_utf8(core::path_to_utf8(destination.filename())); }

}  // namespace

std::optional<fs::path> download_folder(const core::Result<fs::path>& downloads,
                                        const std::optional<fs::path>& temporary) {
    if (downloads && downloads->is_absolute()) return *downloads;
    if (temporary && temporary->is_absolute()) return *temporary;
    return std::nullopt;
}

std::string download_started_message(std::string_view name) {
    return "Téléchargement de « " + std::string(name) + " » dans votre dossier Téléchargements…";
}

std::string download_succeeded_message(std::string_view name) {
    return "« " + std::string(name) + " » est enregistré dans Téléchargements.";
}

std::string download_failed_message(std::string_view name) {
    return "Le téléchargement de « " + std::string(name) + " » a échoué.";
}

std::string download_file_name(std::string_view address) {
    const std::optional<core::Url> url = core::Url::parse(address);
    if (!url || url->has_opaque_path()) return std::string(DEFAULT_DOWNLOAD_NAME);
    const std::string path = url->path();
    std::string_view segment = path;
    if (const std::size_t slash = segment.rfind('/'); slash != std::string_view::npos) segment.remove_prefix(slash + 1);
    while (segment.starts_with('.')) segment.remove_prefix(1);
    if (segment.empty()) return std::string(DEFAULT_DOWNLOAD_NAME);
    return std::string(segment);
}

fs::path free_destination(const fs::path& folder, std::string_view name,
                          const std::function<bool(const fs::path&)>& taken) {
    fs::path candidate = folder / core::utf8_to_path(name);
    for (unsigned number = 1; taken(candidate); ++number) candidate = folder / core::utf8_to_path(numbered(name, number));
    return candidate;
}

void handle_download(fw::App& app, fw::Window& window, fw::DownloadStart& download) {
    const std::shared_ptr<AppState> state = app.state<AppState>();
    if (download.destination.empty() || !download.destination.is_absolute()) {
        if (const std::optional<fs::path> folder = download_folder(app.downloads_dir(), temporary_folder())) {
            const std::set<std::string> running = running_names(state.get());
            download.destination = free_destination(*folder, download_file_name(download.url), [&](const fs::path& path) {
                // Anything at that name counts, a dangling link included. A
                // name that cannot be examined cannot be written either.
                std::error_code error;
                return fs::exists(fs::symlink_status(path, error)) || running.count(shown_name(path)) != 0;
            });
        }
    }
    const std::string shown = shown_name(download.destination);
    if (state) {
        auto downloads = state->downloads.lock();
        if (!downloads.poisoned()) (*downloads)[download.url] = shown;
    }
    alert(window, AlertKind::Info, download_started_message(shown));
}

void handle_download(fw::App& app, fw::Window& window, const fw::DownloadEnd& download) {
    std::string shown(UNRECORDED_DOWNLOAD_NAME);
    if (const std::shared_ptr<AppState> state = app.state<AppState>()) {
        auto downloads = state->downloads.lock();
        if (!downloads.poisoned()) {
            if (auto entry = downloads->find(download.url); entry != downloads->end()) {
                shown = std::move(entry->second);
                downloads->erase(entry);
            }
        }
    }
    if (download.success) {
        alert(window, AlertKind::Success, download_succeeded_message(shown));
    } else {
        alert(window, AlertKind::Error, download_failed_message(shown));
    }
}

}  // namespace vorn::shell
