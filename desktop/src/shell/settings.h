#pragma once
// The persisted settings: records, the strict reader and the one-step writer
// of desktop-settings.json.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"

namespace vorn::shell {

struct ServerProfile {
    std::string url;
    std::string label;
    std::uint64_t last_ok = 0;
    std::uint64_t last_latency_ms = 0;
    std::uint64_t last_opened = 0;
    friend bool operator==(const ServerProfile&, const ServerProfile&) = default;
};

struct WindowState {
    double width = 1440.0;
    double height = 920.0;
    bool maximized = false;
    double zoom = 1.0;
    friend bool operator==(const WindowState&, const WindowState&) = default;
};

struct Settings {
    std::uint32_t version = 1;
    std::string active;
    bool auto_open = true;
    std::vector<ServerProfile> servers;
    WindowState window;
    friend bool operator==(const Settings&, const Settings&) = default;
};

inline constexpr std::string_view SETTINGS_FILE = "desktop-settings.json";
inline constexpr std::string_view SETTINGS_TMP_FILE = "desktop-settings.json.tmp";
inline constexpr std::string_view SERVER_URL_FILE = "server-url.txt";

inline constexpr std::string_view ERR_CONFIG_DIR = "Répertoire de configuration indisponible.";
inline constexpr std::string_view ERR_NOT_SERIALIZABLE = "Réglages non sérialisables.";
inline constexpr std::string_view ERR_NOT_SAVED = "Configuration non enregistrable.";
inline constexpr std::string_view ERR_SETTINGS_UNAVAILABLE = "Réglages indisponibles.";

// Applies every reading rule; nullopt for any departure from them.
std::optional<Settings> read_settings(std::string_view text);
// The exact pretty form of the file (no final newline).
std::string write_settings_text(const Settings& settings);
// Writes desktop-settings.json through its temporary file (flushed to disk)
// and a rename. The caller holds the settings mutex.
core::Status save_settings(const std::filesystem::path& config_dir, const Settings& settings);

// How the move of the temporary file over the settings file ended (Windows).
enum class MoveOutcome { moved, access_denied, refused };
// The last step of a save on Windows: after a move with replace-existing that
// was refused with access denied, and only then, the temporary file is
// renamed through a handle on it, with replace-if-exists and POSIX semantics.
// True when the settings file has been replaced.
bool replace_after_move(MoveOutcome move, const std::function<bool()>& rename_by_handle);

// Whole seconds since the Unix epoch; 0 for a clock set before 1970.
std::uint64_t now_secs();
// The same for a given time of the system clock.
std::uint64_t unix_secs(std::chrono::system_clock::time_point time);
// The same for a Windows system time: 100-nanosecond intervals since
// 1601-01-01 UTC, as the precise system time gives it.
std::uint64_t filetime_to_unix_secs(std::uint64_t intervals_since_1601);

}  // namespace vorn::shell
