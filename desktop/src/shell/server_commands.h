#pragma once
// The three local commands that test a server over the network:
// save_server, probe_server and check_active. They run as tasks on the
// worker pool, never on the event-loop thread, and take the settings lock
// only once the probe has ended.

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "core/url.h"
#include "framework/app.h"
#include "framework/command.h"

namespace vorn::shell {

// The server list after save_server holds at most this many entries.
inline constexpr std::size_t MAX_SAVED_SERVERS = 12;
// A saved label holds at most this many code points.
inline constexpr std::size_t MAX_LABEL_CODE_POINTS = 60;

bool is_server_command(std::string_view name);

// The label save_server stores: `label` trimmed of white space and cut to
// MAX_LABEL_CODE_POINTS, or the host label of `url` when nothing is left.
std::string server_label(std::string_view label, const core::Url& url);

// Decodes the call's arguments, passes the local-window guard, runs the
// command and answers the call once.
void run_server_command(fw::App& app, const std::shared_ptr<fw::CommandCall>& call);

}  // namespace vorn::shell
