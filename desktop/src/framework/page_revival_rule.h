#pragma once
// When a window's page is loaded again after its process ended abnormally
// (crashed, killed by the system): at once the first time, so that the
// window does not stay empty; after a pause when it dies again soon after
// its last reload, the pause doubling each time up to a cap, so that a page
// that kills its process at once is not loaded again and again in a loop.
// A page that lived a while after its reload is loaded again at once.

#include <chrono>
#include <optional>

namespace vorn::fw {

// A death this soon after the last reload counts as dying again at once.
inline constexpr std::chrono::milliseconds REVIVAL_DIES_AGAIN_WITHIN{10000};
// The first pause of such a death, doubled at each next one, up to the last.
inline constexpr std::chrono::milliseconds REVIVAL_FIRST_PAUSE{1000};
inline constexpr std::chrono::milliseconds REVIVAL_LONGEST_PAUSE{30000};

class PageRevivalRule {
public:
    using Clock = std::chrono::steady_clock;

    // The page's process ended abnormally at `now`: how long to wait before
    // the page is loaded again (zero: at once).
    Clock::duration died(Clock::time_point now);
    // The page was loaded again at `now`.
    void reloaded(Clock::time_point now) { last_reload_ = now; }

private:
    std::optional<Clock::time_point> last_reload_;
    Clock::duration pause_{0};
};

}  // namespace vorn::fw
