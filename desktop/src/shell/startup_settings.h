#pragma once
// The live settings prepared at start-up from the settings file, with the
// older server-url.txt and VORN_APP_URL as seeds. Nothing is written back.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "shell/settings.h"

namespace vorn::shell {

// Bounds of the remembered platform window, applied when the settings load.
inline constexpr double ZOOM_MIN = 0.5;
inline constexpr double ZOOM_MAX = 2.0;
inline constexpr double WIDTH_MIN = 860.0;
inline constexpr double WIDTH_MAX = 7680.0;
inline constexpr double HEIGHT_MIN = 640.0;
inline constexpr double HEIGHT_MAX = 4320.0;

inline constexpr const char* APP_URL_VARIABLE = "VORN_APP_URL";

struct StartupSources {
    // desktop-settings.json as UTF-8 text; nullopt when it cannot be read.
    std::optional<std::string> settings_text;
    // The two seeds, asked for only when no saved server remains, in this
    // order, the second only when the first gives nothing; nullopt when
    // unreadable or not UTF-8. An absent function counts as nothing.
    std::function<std::optional<std::string>()> server_url_file;
    std::function<std::optional<std::string>()> app_url_env;
};

// Reads the settings text (defaults when it is missing or invalid), drops
// the servers whose url is not canonical, clamps the window values, seeds an
// empty list from the first readable seed, fixes `active` and sets the
// version to 1.
Settings prepare_startup_settings(const StartupSources& sources);

// The same from the files of the configuration directory and the process
// environment.
Settings load_startup_settings(const std::filesystem::path& config_dir);

}  // namespace vorn::shell
