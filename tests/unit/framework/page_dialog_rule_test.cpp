// When a page's dialogs are shown: the stop offered to a dialog right after
// the previous one, the stopped document answered at once until another
// document replaces it, and a closing window answered at once.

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
    std::function<void(PageDialogRule&, Clock::time_point)> before;  // what happens first, if anything
    Clock::duration at;                                              // when the dialog is asked for
    DialogTurn turn;
    Clock::duration ends_after = 0ms;  // when shown: how long the user takes
    bool stop = false;                 // when shown: the stop chosen
};

void run(const std::vector<Step>& steps) {
    PageDialogRule rule;
    const Clock::time_point start = Clock::now();
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        if (step.before) step.before(rule, start + step.at);
        EXPECT_EQ(rule.ask(start + step.at), step.turn);
        if (step.turn != DialogTurn::AnswerAtOnce) rule.ended(start + step.at + step.ends_after, step.stop);
    }
}

const auto loads = [](bool document_shown) {
    return [document_shown](PageDialogRule& rule, Clock::time_point) {
        rule.load_started();
        rule.load_ended(document_shown);
    };
};

TEST(PageDialogRule, ADialogRightAfterThePreviousOneOffersTheStop) {
    const Clock::duration within = DIALOG_AGAIN_WITHIN;
    run({
        {"the window's first dialog, answered after 10 s", nullptr, 0s, DialogTurn::Show, 10s},
        {"one just within the delay after it ended", nullptr, 10s + within - 1ms, DialogTurn::ShowWithStop, 20s},
        {"the delay counts from the end of the previous one, not its start", nullptr, 31s + within - 1ms,
         DialogTurn::ShowWithStop},
        {"one the whole delay after the previous one", nullptr, 31s + 2 * within - 1ms, DialogTurn::Show},
        {"a stop not chosen stops nothing", nullptr, 31s + 2 * within, DialogTurn::ShowWithStop},
    });
}

TEST(PageDialogRule, AStoppedDocumentIsAnsweredAtOnceUntilAnotherDocumentReplacesIt) {
    const auto address_changes = [](PageDialogRule& rule, Clock::time_point) { rule.address_changed(); };
    const auto navigates = [](PageDialogRule& rule, Clock::time_point) {
        rule.load_started();
        rule.address_changed();
    };
    run({
        {"a first dialog", nullptr, 0s, DialogTurn::Show},
        {"the loop's next one, stopped", nullptr, 100ms, DialogTurn::ShowWithStop, 0ms, true},
        {"then answered at once", nullptr, 200ms, DialogTurn::AnswerAtOnce},
        {"long after, still", nullptr, 1h, DialogTurn::AnswerAtOnce},
        {"a fragment or pushState of the same document", address_changes, 1h, DialogTurn::AnswerAtOnce},
        {"a load refused or cancelled, the document stays", loads(false), 1h, DialogTurn::AnswerAtOnce},
        {"a load that started and has not yet replaced it", [](PageDialogRule& rule, Clock::time_point) {
             rule.load_started();
         },
         1h, DialogTurn::AnswerAtOnce},
        {"that load ended with another document", [](PageDialogRule& rule, Clock::time_point) {
             rule.load_ended(true);
         },
         1h, DialogTurn::Show},
        {"the new document stopped in turn", nullptr, 1h + 1s, DialogTurn::ShowWithStop, 0ms, true},
        {"a navigation that committed (the address changed while loading)", navigates, 2h, DialogTurn::Show},
        {"its load ending later changes nothing", [](PageDialogRule& rule, Clock::time_point) {
             rule.load_ended(true);
         },
         2h + 1s, DialogTurn::ShowWithStop, 0ms, true},
        {"an error page replaces it too", loads(true), 3h, DialogTurn::Show},
    });
}

TEST(PageDialogRule, AReloadedDocumentIsStillOfferedTheStop) {
    run({
        {"a first dialog", nullptr, 0s, DialogTurn::Show},
        {"stopped", nullptr, 1s, DialogTurn::ShowWithStop, 0ms, true},
        {"the page reloads itself at once: shown, with the stop", loads(true), 2s, DialogTurn::ShowWithStop},
    });
}

TEST(PageDialogRule, AClosingWindowAnswersEveryDialogAtOnce) {
    const auto closes = [](PageDialogRule& rule, Clock::time_point) { rule.window_closing(); };
    run({
        {"a first dialog", nullptr, 0s, DialogTurn::Show},
        {"the window closes", closes, 1h, DialogTurn::AnswerAtOnce},
        {"a loop's next one", nullptr, 1h + 1ms, DialogTurn::AnswerAtOnce},
        {"another document of the closing window", loads(true), 2h, DialogTurn::AnswerAtOnce},
    });
}

}  // namespace
}  // namespace vorn::fw
