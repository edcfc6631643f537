/*
 * Computes a window's content size and frame position from the screen's available area, the wanted
 * and minimum sizes and the frame's margins. fit_window settles the size first and then decides
 * whether to place the frame. refit_shown_window reuses that result and, when fit_window left
 * placement to the window system, clamps the drawn position so that the whole frame stays inside
 * the area.
 */
#include "framework/window_fit.h"

#include <algorithm>

namespace vorn::fw {

WindowFit fit_window(const ScreenArea& area, WindowSize wanted, WindowSize minimum, const FrameMargins& frame,
                     bool centred) {
    // The content space left once the margins are taken off the area; for example, a 1920-wide
    // area with 8-pixel side margins leaves 1904.
    const WindowSize room{area.width - frame.left - frame.right, area.height - frame.top - frame.bottom};
    WindowFit fit;
    fit.size.width = std::max(std::min(wanted.width, room.width), minimum.width);
    fit.size.height = std::max(std::min(wanted.height, room.height), minimum.height);
    // Each dimension was first capped at room, so only a minimum larger than room can fail here.
    if (fit.size.width > room.width || fit.size.height > room.height) {
        fit.position = FramePosition{area.x, area.y};
        return fit;
    }
    const bool cut = fit.size.width < wanted.width || fit.size.height < wanted.height;
    if (centred || cut) {
        fit.position = FramePosition{area.x + (room.width - fit.size.width) / 2,
                                     area.y + (room.height - fit.size.height) / 2};
    }
    return fit;
}

WindowFit refit_shown_window(const ScreenArea& area, WindowSize wanted, WindowSize minimum,
                             const FrameMargins& frame, bool centred, FramePosition placed) {
    WindowFit fit = fit_window(area, wanted, minimum, frame, centred);
    if (fit.position) return fit;
    // The fit leaves room for the whole frame in both dimensions.
    const int last_x = area.x + area.width - frame.left - frame.right - fit.size.width;
    const int last_y = area.y + area.height - frame.top - frame.bottom - fit.size.height;
    // std::clamp needs area.x <= last_x, which holds because fit_window leaves the position empty
    // only when the size fits inside room.
    fit.position = FramePosition{std::clamp(placed.x, area.x, last_x), std::clamp(placed.y, area.y, last_y)};
    return fit;
}

}  // namespace vorn::fw
