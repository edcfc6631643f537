#pragma once
// The single-instance socket at the level of the system, so that it works
// before any part of Qt exists: the running instance's listening socket, made
// when it claims the instance, and a later launch's hand-over through it.

#include <chrono>
#include <filesystem>
#include <string_view>

#include "core/result.h"

namespace vorn::fw::qt {

// The byte with which the running instance acknowledges a whole launch.
inline constexpr char HAND_OVER_ACK = '\x01';

// A listening Unix socket at `socket_path` with access for the user alone,
// replacing any socket file left there. Launches that connect wait in its
// queue until the socket is served. Gives the descriptor.
core::Result<int> listen_on(const std::filesystem::path& socket_path);

// Connects to the running instance (waiting while it is between its claim
// and its listening), sends `frame` and waits for HAND_OVER_ACK, all within
// `limit`.
core::Status hand_over(const std::filesystem::path& socket_path, std::string_view frame,
                       std::chrono::milliseconds limit);

}  // namespace vorn::fw::qt
