#pragma once
// The three local commands that test a server over the network:
// save_server, probe_server and check_active. They run as tasks on the
// worker pool, never on the event-loop thread.

#include <memory>
#include <string_view>

#include "framework/app.h"
#include "framework/command.h"

namespace vorn::shell {

bool is_server_command(std::string_view name);

// Decodes the call's arguments, passes the local-window guard, runs the
// command and answers the call once.
void run_server_command(fw::App& app, const std::shared_ptr<fw::CommandCall>& call);

}  // namespace vorn::shell
