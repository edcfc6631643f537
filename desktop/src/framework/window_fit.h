#pragma once
// Where a new window goes on its screen: its size kept within the screen's
// available area (without the panels) and its frame inside that area, once
// before the window is shown and again once its frame is known. All values
// are logical pixels; nothing here is written back to the settings.

#include <optional>

namespace vorn::fw {

struct ScreenArea {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

struct WindowSize {
    int width = 0;
    int height = 0;
};

// The window system's frame around the window's content (title bar, borders).
struct FrameMargins {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

struct FramePosition {
    int x = 0;
    int y = 0;
    friend bool operator==(const FramePosition&, const FramePosition&) = default;
};

struct WindowFit {
    WindowSize size;                       // the window's content
    std::optional<FramePosition> position;  // its frame's top-left; nullopt: the window system places it
};

// The size is the wanted size, each dimension cut to what the area leaves
// for the content inside the frame, and never below the minimum size. When
// even the minimum size does not fit, the frame goes at the area's top-left
// corner, so that its title bar is on screen. Otherwise a centred window is
// centred in the area, and so is a window whose size was cut; any other is
// left where the window system places it, which keeps a window that fits on
// screen.
WindowFit fit_window(const ScreenArea& area, WindowSize wanted, WindowSize minimum, const FrameMargins& frame,
                     bool centred);

// The same fit for a window already shown, whose frame the window system has
// now drawn (`placed`: the frame's top-left where it put it). A window that
// the fit places goes where the fit says; any other keeps its place, moved
// just enough to bring its whole frame, title bar included, inside the area.
// The position is always given.
WindowFit refit_shown_window(const ScreenArea& area, WindowSize wanted, WindowSize minimum,
                             const FrameMargins& frame, bool centred, FramePosition placed);

}  // namespace vorn::fw
