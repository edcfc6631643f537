// When a page's dialogs are shown: the stop offered to a dialog right after
// the previous one; once chosen, the window's dialogs answered at once through
// the page's own reloads and moves, until the user acts in a page or a
// document of the program's navigation is shown; the leave-page question
// always asked; a closing window answered at once.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <vector>

#include "framework/page_dialog_rule.h"

namespace vorn::fw {
namespace {

using namespace std::chrono_literals;
using Clock = PageDialogRule::Clock;

struct Step {
    const char* what;
    std::function<void(PageDialogRule&)> before;  // what happens first, if anything
    Clock::duration at;                           // when the dialog is asked for
    DialogTurn turn;
    Clock::duration ends_after = 0ms;  // when shown: how long the user takes
    bool stop = false;                 // when shown: the stop chosen
    DialogKind kind = DialogKind::Alert;
};

void run(const std::vector<Step>& steps) {
    PageDialogRule rule;
    const Clock::time_point start = Clock::now();
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        if (step.before) step.before(rule);
        EXPECT_EQ(rule.ask(step.kind, start + step.at), step.turn);
        if (step.turn != DialogTurn::AnswerAtOnce) rule.ended(start + step.at + step.ends_after, step.stop);
    }
}

const auto user_acts = [](PageDialogRule& rule) { rule.user_acted(); };
const auto program_navigates = [](PageDialogRule& rule) { rule.program_navigated(); };

TEST(PageDialogRule, ADialogRightAfterThePreviousOneOffersTheStop) {
    const Clock::duration within = DIALOG_AGAIN_WITHIN;
    run({
        {"the window's first dialog, answered after 10 s", nullptr, 0s, DialogTurn::Show, 10s},
        {"one just within the delay after it ended", nullptr, 10s + within - 1ms, DialogTurn::ShowWithStop, 20s},
        {"the delay counts from the end of the previous one, not its start", nullptr, 31s + within - 1ms,
         DialogTurn::ShowWithStop},
        {"one the whole delay after the previous one", nullptr, 31s + 2 * within - 1ms, DialogTurn::Show},
        {"a stop not chosen stops nothing", nullptr, 31s + 2 * within, DialogTurn::ShowWithStop},
        {"a confirm() right after", nullptr, 31s + 2 * within + 1ms, DialogTurn::ShowWithStop, 0ms, false,
         DialogKind::Confirm},
        {"a prompt() right after", nullptr, 31s + 2 * within + 2ms, DialogTurn::ShowWithStop, 0ms, false,
         DialogKind::Prompt},
    });
}

TEST(PageDialogRule, TheStopHoldsForTheWindowUntilTheUserActsOrTheProgramNavigates) {
    run({
        {"a first dialog", nullptr, 0s, DialogTurn::Show},
        {"the loop's next one, stopped", nullptr, 100ms, DialogTurn::ShowWithStop, 0ms, true},
        {"then answered at once", nullptr, 200ms, DialogTurn::AnswerAtOnce},
        {"a confirm() too", nullptr, 300ms, DialogTurn::AnswerAtOnce, 0ms, false, DialogKind::Confirm},
        {"a prompt() too", nullptr, 400ms, DialogTurn::AnswerAtOnce, 0ms, false, DialogKind::Prompt},
        // The page's own reloads and moves tell the rule nothing.
        {"long after, in whatever document the page moved to", nullptr, 1h, DialogTurn::AnswerAtOnce},
        {"the user acts in the page: shown again, the last box long gone", user_acts, 1h + 1s, DialogTurn::Show},
        {"the loop's next one offers the stop again, chosen", nullptr, 1h + 2s, DialogTurn::ShowWithStop, 0ms, true},
        {"stopped again", nullptr, 1h + 3s, DialogTurn::AnswerAtOnce},
        {"the program navigates the window: shown again", program_navigates, 2h, DialogTurn::Show},
        {"right after it, the stop offered", nullptr, 2h + 1s, DialogTurn::ShowWithStop, 0ms, true},
        {"a user's action right after a box: shown, with the stop", user_acts, 2h + 2s, DialogTurn::ShowWithStop},
    });
}

TEST(PageDialogRule, TheLeavePageQuestionIsAlwaysAskedUntilTheWindowCloses) {
    const auto closes = [](PageDialogRule& rule) { rule.window_closing(); };
    run({
        {"a first dialog", nullptr, 0s, DialogTurn::Show},
        {"the next one, stopped", nullptr, 1s, DialogTurn::ShowWithStop, 0ms, true},
        {"the leave-page question, asked without the stop", nullptr, 2s, DialogTurn::Show, 0ms, false,
         DialogKind::LeavePage},
        {"the page's dialogs still stopped", nullptr, 3s, DialogTurn::AnswerAtOnce},
        {"the question again right after, still without the stop", nullptr, 3s, DialogTurn::Show, 0ms, false,
         DialogKind::LeavePage},
        {"the window closes: the question answered at once", closes, 1h, DialogTurn::AnswerAtOnce, 0ms, false,
         DialogKind::LeavePage},
    });
}

TEST(PageDialogRule, AClosingWindowAnswersEveryDialogAtOnce) {
    const auto closes = [](PageDialogRule& rule) { rule.window_closing(); };
    run({
        {"a first dialog", nullptr, 0s, DialogTurn::Show},
        {"the window closes", closes, 1h, DialogTurn::AnswerAtOnce},
        {"a loop's next one", nullptr, 1h + 1ms, DialogTurn::AnswerAtOnce},
        {"neither the user's action", user_acts, 2h, DialogTurn::AnswerAtOnce},
        {"nor the program's navigation shows one again", program_navigates, 3h, DialogTurn::AnswerAtOnce},
    });
}

}  // namespace
}  // namespace vorn::fw
