// When a page whose process ended is loaded again: at once, unless it died
// again soon after its last reload, then after a pause that doubles up to a
// cap; a page that lived a while is loaded again at once.

#include <gtest/gtest.h>

#include <chrono>
#include <vector>

#include "framework/page_revival_rule.h"

namespace vorn::fw {
namespace {

using namespace std::chrono_literals;
using Clock = PageRevivalRule::Clock;

struct Death {
    const char* what;
    Clock::duration lived;  // how long after the last reload (the first load) the process ends
    Clock::duration pause;  // the pause before the reload, which then happens
};

void run(const std::vector<Death>& deaths) {
    PageRevivalRule rule;
    Clock::time_point loaded = Clock::now();
    for (const Death& death : deaths) {
        SCOPED_TRACE(death.what);
        const Clock::time_point now = loaded + death.lived;
        const Clock::duration pause = rule.died(now);
        EXPECT_EQ(pause, death.pause);
        loaded = now + pause;
        rule.reloaded(loaded);
    }
}

TEST(PageRevivalRule, APageThatDiesAgainAtOnceIsLoadedAgainAfterAGrowingPause) {
    const Clock::duration within = REVIVAL_DIES_AGAIN_WITHIN;
    run({
        {"the first death, long after the first load: at once", 1h, 0s},
        {"dead again 1 s after that reload", 1s, 1s},
        {"again, just within the delay after the last reload", within - 1ms, 2s},
        {"again: the pause doubles", 0s, 4s},
        {"again", 1s, 8s},
        {"again", 1s, 16s},
        {"again: the cap", 1s, 30s},
        {"again: it stays at the cap", 1s, 30s},
    });
}

TEST(PageRevivalRule, APageThatLivedAWhileAfterItsReloadIsLoadedAgainAtOnce) {
    const Clock::duration within = REVIVAL_DIES_AGAIN_WITHIN;
    run({
        {"a death soon after the first load, which is no reload: at once", 1ms, 0s},
        {"dead again at once", 1s, 1s},
        {"and again", 1s, 2s},
        {"then it lived the whole delay after its reload", within, 0s},
        {"dying again at once starts from the first pause", 1s, 1s},
        {"lived a long time", 2h, 0s},
    });
}

}  // namespace
}  // namespace vorn::fw
