/*
 * Chooses where a download from a platform window is saved, reserves that name on disk, and tells
 * the page when the download starts and when it ends. The start hook records the name it shows in
 * AppState's downloads map, keyed by the download's address. The end hook takes that name back out
 * for its message, and a failed download releases its empty reservation.
 */
#include "shell/downloads.h"

#include <optional>
#include <set>
#include <system_error>
#include <utility>

#include "core/text.h"
#include "core/url.h"
#include "core/utf8_path.h"
#include "shell/app_state.h"
#include "shell/page_alerts.h"

namespace vorn::shell {

namespace fs = std::filesystem;

namespace {

// The names that running downloads show: a file that is still being written
// may not be on disk yet.
std::set<std::string> running_names(AppState* state) {
    std::set<std::string> names;
    if (state == nullptr) return names;
    auto downloads = state->downloads.lock();
    // A poisoned lock yields no names, so only what is on disk keeps a name from being reused.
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

std::string utf8_text(const fs::path& path) { return core::to_valid_utf8(core::path_to_utf8(path)); }

std::string shown_name(const fs::path& destination) { return utf8_text(destination.filename()); }

// Something stands at `path`, a link included, whatever it points to.
bool present(const fs::path& path) {
    std::error_code error;
    // symlink_status describes a link itself, so a dangling link still counts as present, where
    // plain exists would follow the link and miss it.
    return fs::exists(fs::symlink_status(path, error));
}

// Reserves `path` for a download unless a running download shows that name
// or the web view's working file of that name exists: the web view writes
// "<name>.download" first, and creates it through a link that stands there.
Reservation claim_for_download(const fs::path& path, const std::set<std::string>& running) {
    // The running set holds file names only, so a running download of the same name in another
    // folder also makes this name taken.
    if (running.count(shown_name(path)) != 0) return Reservation::taken;
    fs::path working = path;
    working += WORKING_SUFFIX;
    if (present(working)) return Reservation::taken;
    return reserve_file(path);
}

// The folder and the name as given: the web view's proposal, else the
// Downloads folder and the address's name.
std::optional<std::pair<fs::path, std::string>> given_place(fw::App& app, const fw::DownloadStart& download) {
    // Only an absolute proposal with a file name is kept: /home/u/Téléchargements/a.pdf gives that
    // folder and a.pdf, while a relative or folder-only destination falls back to the shell's own
    // choice.
    if (download.destination.is_absolute() && download.destination.has_filename()) {
        return std::make_pair(download.destination.parent_path(), utf8_text(download.destination.filename()));
    }
    const std::optional<fs::path> folder = download_folder(app.downloads_dir(), temporary_folder());
    if (!folder) return std::nullopt;
    return std::make_pair(*folder, download_file_name(download.url));
}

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
    // An address that does not parse, or one with an opaque path such as a mailto: address, has no
    // last segment to use.
    if (!url || url->has_opaque_path()) return std::string(DEFAULT_DOWNLOAD_NAME);
    const std::string path = url->path();
    std::string_view segment = path;
    if (const std::size_t slash = segment.rfind('/'); slash != std::string_view::npos) segment.remove_prefix(slash + 1);
    if (segment.empty()) return std::string(DEFAULT_DOWNLOAD_NAME);
    return std::string(segment);
}

std::optional<fs::path> claim_destination(const fs::path& folder, std::string_view name,
                                          const std::function<Reservation(const fs::path&)>& claim) {
    // Number 0 tries the cleaned name itself, then 1, 2 and so on; the loop is left only through
    // made or failed.
    for (unsigned number = 0;; ++number) {
        const fs::path candidate = folder / core::utf8_to_path(download_name_variant(name, number));
        switch (claim(candidate)) {
            case Reservation::made: return candidate;
            case Reservation::failed: return std::nullopt;
            case Reservation::taken: break;
        }
    }
}

void handle_download(fw::App& app, fw::Window& window, fw::DownloadStart& download) {
    const std::shared_ptr<AppState> state = app.state<AppState>();
    std::string shown;
    if (const auto place = given_place(app, download)) {
        const auto& [folder, given_name] = *place;
        const std::string name = clean_download_name(given_name);
        std::error_code ignored;
        // Errors are ignored here, because a folder that still cannot be created shows up below as
        // a failed reservation.
        fs::create_directories(folder, ignored);
        const std::set<std::string> running = running_names(state.get());
        const std::optional<fs::path> chosen =
            claim_destination(folder, name, [&](const fs::path& path) { return claim_for_download(path, running); });
        // An empty destination cancels the download. shown falls back to the cleaned name so that
        // the start message still names the file.
        download.destination = chosen.value_or(fs::path());
        shown = chosen ? shown_name(*chosen) : name;
    } else {
        download.destination.clear();
    }
    if (state) {
        auto downloads = state->downloads.lock();
        // The name is recorded under the address even when no place was found, in which case shown
        // is empty; a second download of the same address overwrites the first one's entry.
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
                // The entry is moved out and erased so that the map holds only running downloads,
                // which running_names relies on.
                shown = std::move(entry->second);
                downloads->erase(entry);
            }
        }
    }
    if (download.success) {
        alert(window, AlertKind::Success, download_succeeded_message(shown));
    } else {
        // Only a failed download gives its name back, and release_reserved_file removes it only
        // while it is still an empty regular file, so a partly written file stays.
        if (download.path && !download.path->empty()) release_reserved_file(*download.path);
        alert(window, AlertKind::Error, download_failed_message(shown));
    }
}

}  // namespace vorn::shell
