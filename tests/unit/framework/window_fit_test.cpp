// A new window on its screen: its size within the available area, its frame
// inside it, and at the area's top-left corner when even its minimum size
// does not fit.

#include <gtest/gtest.h>

#include <optional>

#include "framework/window_fit.h"

namespace vorn::fw {
namespace {

struct FitCase {
    const char* name;
    ScreenArea area;
    WindowSize wanted;
    WindowSize minimum;
    FrameMargins frame;
    bool centred;
    WindowSize size;
    std::optional<FramePosition> position;
};

TEST(WindowFit, SizeWithinTheAreaAndFrameInsideIt) {
    const FitCase cases[] = {
        {"a centred window that fits keeps its size, centred", {0, 0, 1600, 1200}, {980, 705}, {420, 585}, {}, true,
         {980, 705}, FramePosition{310, 247}},
        {"its frame counts in the centring", {0, 0, 1600, 1200}, {980, 705}, {420, 585}, {2, 24, 2, 2}, true,
         {980, 705}, FramePosition{308, 234}},
        {"a window that fits is placed by the window system", {0, 0, 1600, 1200}, {1200, 825}, {860, 665}, {}, false,
         {1200, 825}, std::nullopt},
        {"frame included, it fits exactly", {0, 0, 1000, 800}, {990, 765}, {640, 505}, {5, 30, 5, 5}, false,
         {990, 765}, std::nullopt},
        {"a window cut to the area is centred in it, below the panel", {0, 20, 1280, 700}, {1200, 825}, {860, 665},
         {2, 22, 2, 2}, false, {1200, 676}, FramePosition{38, 20}},
        {"cut in both dimensions: the whole area", {0, 0, 800, 600}, {980, 705}, {420, 585}, {}, true, {800, 600},
         FramePosition{0, 0}},
        {"an area on a second screen", {1600, 100, 1024, 668}, {1200, 825}, {640, 505}, {}, false, {1024, 668},
         FramePosition{1600, 100}},
        {"an area smaller than the minimum: minimum size at the top-left corner", {0, 0, 800, 600}, {1200, 825},
         {860, 665}, {}, false, {860, 665}, FramePosition{0, 0}},
        {"the same for a centred window, its frame and a panel counted", {0, 30, 800, 570}, {980, 705}, {420, 585},
         {2, 24, 2, 2}, true, {796, 585}, FramePosition{0, 30}},
        {"only the height below the minimum", {50, 40, 1900, 500}, {1200, 825}, {860, 665}, {}, true, {1200, 665},
         FramePosition{50, 40}},
    };
    for (const FitCase& c : cases) {
        SCOPED_TRACE(c.name);
        const WindowFit fit = fit_window(c.area, c.wanted, c.minimum, c.frame, c.centred);
        EXPECT_EQ(fit.size.width, c.size.width);
        EXPECT_EQ(fit.size.height, c.size.height);
        EXPECT_EQ(fit.position, c.position);
    }
}

}  // namespace
}  // namespace vorn::fw
