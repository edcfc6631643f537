// A held key's repeats on X11: a release and a press with one timestamp are
// a repeat, whatever Qt made of them; the user's own presses stay presses.

#include <gtest/gtest.h>

#include <vector>

#include "framework/qt/key_repeats.h"

namespace vorn::test {
namespace {

using fw::qt::KeyRepeatRule;
using fw::qt::KeyStroke;

KeyStroke press(quint32 code, quint64 time, bool repeat = false) { return KeyStroke{true, repeat, code, time}; }
KeyStroke release(quint32 code, quint64 time, bool repeat = false) { return KeyStroke{false, repeat, code, time}; }

TEST(KeyRepeatsTest, APressWithItsReleasesTimestampRepeatsTheKey) {
    struct Step {
        KeyStroke stroke;
        bool repeat;  // a press that the filter sends on as a repeat
    };
    struct Case {
        const char* what;
        std::vector<Step> steps;
    };
    const std::vector<Case> cases = {
        {"the server's repeats, which Qt did not see as such",
         {{press(38, 1000), false},
          {release(38, 1660), false},
          {press(38, 1660), true},
          {release(38, 1700), false},
          {press(38, 1700), true},
          {release(38, 1725), false}}},
        {"repeats that Qt saw are left to it",
         {{press(38, 1000), false}, {release(38, 1660, true), false}, {press(38, 1660, true), false}}},
        {"the user's own release and press",
         {{press(38, 1000), false}, {release(38, 1080), false}, {press(38, 1130), false}, {release(38, 1131), false},
          {press(38, 1132), false}}},
        {"another key pressed at the release's time",
         {{press(38, 1000), false}, {release(38, 1100), false}, {press(39, 1100), false}}},
        {"a press after another key's release, then the first key again",
         {{release(38, 1100), false}, {press(39, 1100), false}, {press(38, 1100), false}}},
        {"events without a timestamp or a code",
         {{release(38, 0), false}, {press(38, 0), false}, {release(0, 1200), false}, {press(0, 1200), false}}},
        {"a press is a repeat of the release just before it only",
         {{release(38, 1200), false}, {press(38, 1200), true}, {press(38, 1200), false}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        KeyRepeatRule rule;
        int index = 0;
        for (const Step& step : c.steps) {
            SCOPED_TRACE(index++);
            EXPECT_EQ(rule.repeats(step.stroke), step.repeat);
        }
    }
}

}  // namespace
}  // namespace vorn::test
