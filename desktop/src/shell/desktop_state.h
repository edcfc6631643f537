#pragma once
// The replies of the local commands that describe the desktop: DesktopState
// (the settings as the local screen sees them) and ModuleInfo.

#include <memory>
#include <string>
#include <string_view>

#include "core/result.h"
#include "framework/app.h"
#include "framework/command.h"
#include "shell/settings.h"

namespace vorn::shell {

// Compact JSON: active, auto_open, servers, version, os, platform_open (true
// while a window "main" exists).
std::string desktop_state_json(fw::App& app, const Settings& settings);
// Compact JSON: name, start, pages ([key, label] per menu page), open_server
// (null when `open_server` is empty or only white space).
std::string module_info_json(std::string_view open_server);

// Answers `call` with the DesktopState of `settings`, or rejects it with the text.
void respond_desktop_state(fw::App& app, fw::CommandCall& call, const core::Result<Settings>& settings);

}  // namespace vorn::shell
