/*
 * Computes the wait before reloading a page whose process died, from the time of its last reload.
 */
#include "framework/page_revival_rule.h"

#include <algorithm>

namespace vorn::fw {

PageRevivalRule::Clock::duration PageRevivalRule::died(Clock::time_point now) {
    const bool again_at_once = last_reload_ && now - *last_reload_ < REVIVAL_DIES_AGAIN_WITHIN;
    if (!again_at_once) {
        pause_ = Clock::duration::zero();
    } else if (pause_ == Clock::duration::zero()) {
        pause_ = REVIVAL_FIRST_PAUSE;
    } else {
        // Doubles from 1 s: 1, 2, 4, 8, 16, then 30 s instead of 32, and 30 s after that.
        pause_ = std::min<Clock::duration>(pause_ * 2, REVIVAL_LONGEST_PAUSE);
    }
    return pause_;
}

}  // namespace vorn::fw
