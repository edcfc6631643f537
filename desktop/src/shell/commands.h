#pragma once
// The local commands of the "settings" window.

#include <memory>
#include <string>

#include "core/result.h"
#include "framework/app.h"
#include "framework/command.h"

namespace vorn::shell {

// The framework's command handler: false for a name that is not a command.
bool dispatch_command(fw::App& app, const std::shared_ptr<fw::CommandCall>& call);
// The guard every command passes first.
core::Status require_local_window(fw::Window& window);

}  // namespace vorn::shell
