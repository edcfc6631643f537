#include "shell/config_dir.h"

#include <cstdlib>
#include <optional>
#include <string>

#include "core/utf8_path.h"
#include "shell/settings.h"

namespace vorn::shell {

namespace {

inline constexpr std::string_view ERR_DATA_DIR = "Répertoire de données indisponible.";

// An environment variable that holds an absolute path; anything else counts
// as unset, as the base-directory rules ask for relative values.
#ifdef _WIN32
std::optional<std::filesystem::path> absolute_env_path(const wchar_t* name) {
    const wchar_t* value = _wgetenv(name);
    if (value == nullptr || *value == L'\0') return std::nullopt;
    std::filesystem::path path(value);  // wide text
#else
std::optional<std::filesystem::path> absolute_env_path(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr || *value == '\0') return std::nullopt;
    std::filesystem::path path = core::utf8_to_path(value);
#endif
    if (!path.is_absolute()) return std::nullopt;
    return path;
}

#ifndef _WIN32
std::optional<std::filesystem::path> xdg_home(const char* variable, const char* under_home) {
    if (auto path = absolute_env_path(variable)) return path;
    if (auto home = absolute_env_path("HOME")) return *home / under_home;
    return std::nullopt;
}
#endif

}  // namespace

core::Result<std::filesystem::path> user_config_home() {
#ifdef _WIN32
    auto found = absolute_env_path(L"APPDATA");
#else
    auto found = xdg_home("XDG_CONFIG_HOME", ".config");
#endif
    if (!found) return core::fail(ERR_CONFIG_DIR);
    return *found;
}

core::Result<std::filesystem::path> user_data_home() {
#ifdef _WIN32
    auto found = absolute_env_path(L"LOCALAPPDATA");
#else
    auto found = xdg_home("XDG_DATA_HOME", ".local/share");
#endif
    if (!found) return core::fail(ERR_DATA_DIR);
    return *found;
}

core::Result<std::filesystem::path> resolve_config_dir() {
    auto home = user_config_home();
    if (!home) return home;
    return *home / std::string(context::APP_IDENTIFIER);
}

}  // namespace vorn::shell
