#pragma once
// Whether the window system Qt will use can be reached, asked before the
// QApplication is made: Qt aborts the process when it cannot open its
// platform, which would leave no room for the application's own report.

#include <optional>
#include <string>

namespace vorn::fw::qt {

// A description of why no display can be opened, or nullopt when the
// platform is reachable (or one Qt opens without a display server).
std::optional<std::string> display_unavailable();

}  // namespace vorn::fw::qt
