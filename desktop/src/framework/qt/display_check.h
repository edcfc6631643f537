#pragma once
// Whether the window system Qt will use can be reached, asked before the
// QApplication is made: Qt aborts the process when it cannot open its
// platform, which would leave no room for the application's own report.

#include <optional>
#include <string>

struct xcb_connection_t;

namespace vorn::fw::qt {

// The outcome of the check. Its X11 connection stays open until `release`,
// which the caller calls once Qt has opened its own: an X server whose last
// client leaves resets, and refuses connections while it does.
class DisplayProbe {
public:
    DisplayProbe() = default;
    DisplayProbe(const DisplayProbe&) = delete;
    DisplayProbe& operator=(const DisplayProbe&) = delete;
    DisplayProbe(DisplayProbe&& other) noexcept;
    DisplayProbe& operator=(DisplayProbe&&) = delete;
    ~DisplayProbe() { release(); }

    // Why no display can be opened, or nullopt when the platform is reachable
    // (or one Qt opens without a display server).
    std::optional<std::string> failure;
    void release();

private:
    friend DisplayProbe probe_display();
    xcb_connection_t* held_ = nullptr;
};

DisplayProbe probe_display();

}  // namespace vorn::fw::qt
