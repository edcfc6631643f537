// A new window on its screen: its size within the available area, its frame
// inside it, and at the area's top-left corner when even its minimum size
// does not fit; the same again once the window is shown and its frame known.

#include <gtest/gtest.h>

#include <optional>

#include "framework/window_fit.h"

namespace vorn::fw {
namespace {

// One set of inputs for fit_window and the size and position it must return. A nullopt position
// means the window system chooses where the frame goes.
struct FitCase {
    const char* name;
    ScreenArea area;
    WindowSize wanted;
    WindowSize minimum;
    FrameMargins frame;
    // When false, a window that fits gets no position. When true, the window is centred even
    // though it fits.
    bool centred;
    WindowSize size;
    std::optional<FramePosition> position;
};

TEST(WindowFit, SizeWithinTheAreaAndFrameInsideIt) {
    // Sizes are client sizes; the margins count only where the frame is placed. In the second case
    // the frame is 984 by 731, so it goes at ((1600-984)/2, (1200-731)/2) = (308, 234), with the
    // half pixel dropped. In the fifth case the height is cut to 700-24 = 676, and x becomes
    // (1280-1204)/2 = 38. In the last case only the height falls short of the minimum, yet the
    // window still goes to the corner (50, 40), though it is centred and its width would fit.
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
        // The returned size excludes the frame. The position, when there is one, is the frame's
        // outer top-left corner.
        const WindowFit fit = fit_window(c.area, c.wanted, c.minimum, c.frame, c.centred);
        EXPECT_EQ(fit.size.width, c.size.width);
        EXPECT_EQ(fit.size.height, c.size.height);
        EXPECT_EQ(fit.position, c.position);
    }
}

// The input also holds where the window system put the frame once the window was shown. Every
// expected position is set, because a refit always returns one (checked at 249).
struct RefitCase {
    const char* name;
    ScreenArea area;
    WindowSize wanted;
    WindowSize minimum;
    FrameMargins frame;
    bool centred;
    FramePosition placed;
    WindowSize size;
    FramePosition position;
};

// The whole frame, title bar and borders included, lies inside the area.
bool frame_inside(const ScreenArea& area, const FrameMargins& frame, WindowSize size, FramePosition position) {
    // The position is the frame's outer corner, so on each axis the client size plus both margins
    // must end at or before the area's far edge.
    return position.x >= area.x && position.y >= area.y &&
           position.x + frame.left + size.width + frame.right <= area.x + area.width &&
           position.y + frame.top + size.height + frame.bottom <= area.y + area.height;
}

TEST(WindowFit, ShownWindowFittedAgainWithItsFrame) {
    // A title bar of 22 pixels, borders of 1 (a window manager's decoration).
    const FrameMargins decorated{1, 22, 1, 1};
    // Worked values with 1-pixel borders and a 22-pixel title: a cut window becomes 1024-2 = 1022
    // by 768-23 = 745 at (0, 0). A centred 980 by 705 window becomes ((1024-982)/2, (768-728)/2) =
    // (21, 20). A frame placed at (500, 400) is pulled back to (1600-1202, 1200-848) = (398, 352).
    const RefitCase cases[] = {
        {"a first window cut to the screen without its frame: cut again and centred, frame counted",
         {0, 0, 1024, 768}, {1200, 825}, {860, 665}, decorated, false, {0, 40}, {1022, 745}, {0, 0}},
        {"a centred window that fits: centred with its frame", {0, 0, 1024, 768}, {980, 705}, {420, 585}, decorated,
         true, {22, 31}, {980, 705}, {21, 20}},
        {"placed by the window manager, inside: left where it is", {0, 0, 1600, 1200}, {1200, 825}, {860, 665},
         decorated, false, {150, 90}, {1200, 825}, {150, 90}},
        {"placed past the bottom-right edges: moved just inside", {0, 0, 1600, 1200}, {1200, 825}, {860, 665},
         decorated, false, {500, 400}, {1200, 825}, {398, 352}},
        {"placed above and left of a panel's area: moved just inside", {40, 30, 1560, 1170}, {1200, 825},
         {860, 665}, decorated, false, {-5, 10}, {1200, 825}, {40, 30}},
        {"even the minimum does not fit: the area's top-left corner", {0, 0, 800, 600}, {1200, 825}, {860, 665},
         decorated, false, {300, 200}, {860, 665}, {0, 0}},
    };
    for (const RefitCase& c : cases) {
        SCOPED_TRACE(c.name);
        const WindowFit fit = refit_shown_window(c.area, c.wanted, c.minimum, c.frame, c.centred, c.placed);
        EXPECT_EQ(fit.size.width, c.size.width);
        EXPECT_EQ(fit.size.height, c.size.height);
        ASSERT_TRUE(fit.position.has_value());
        EXPECT_EQ(*fit.position, c.position);
        // The frame can lie inside the area only when the minimum size plus the margins fits it.
        // Otherwise, as in the last case (860+2 > 800), the window keeps its minimum size at the
        // corner and overflows the area, so nothing more is checked.
        const bool fits = c.minimum.width + c.frame.left + c.frame.right <= c.area.width &&
                          c.minimum.height + c.frame.top + c.frame.bottom <= c.area.height;
        if (fits) {
            EXPECT_TRUE(frame_inside(c.area, c.frame, fit.size, *fit.position));
        }
    }
}

}  // namespace
}  // namespace vorn::fw
