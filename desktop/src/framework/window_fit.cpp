#include "framework/window_fit.h"

#include <algorithm>

namespace vorn::fw {

WindowFit fit_window(const ScreenArea& area, WindowSize wanted, WindowSize minimum, const FrameMargins& frame,
                     bool centred) {
    const WindowSize room{area.width - frame.left - frame.right, area.height - frame.top - frame.bottom};
    WindowFit fit;
    fit.size.width = std::max(std::min(wanted.width, room.width), minimum.width);
    fit.size.height = std::max(std::min(wanted.height, room.height), minimum.height);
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

}  // namespace vorn::fw
