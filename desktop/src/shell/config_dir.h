#pragma once
// Where the application keeps its per-user files.

#include <filesystem>
#include <string_view>

#include "context/app_context.h"
#include "core/result.h"

namespace vorn::shell {

// The user's configuration home: $XDG_CONFIG_HOME, else $HOME/.config
// (Windows: %APPDATA%). A relative value counts as unset.
core::Result<std::filesystem::path> user_config_home();
// The user's data home: $XDG_DATA_HOME, else $HOME/.local/share
// (Windows: %LOCALAPPDATA%).
core::Result<std::filesystem::path> user_data_home();
// The configuration directory: the configuration home joined with the
// identifier. It need not exist; the first save creates it.
core::Result<std::filesystem::path> resolve_config_dir();

}  // namespace vorn::shell
