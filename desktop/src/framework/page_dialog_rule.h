#pragma once
// When a page's dialog (alert, confirm, prompt, the leave-page question) is
// shown, for one window. A page cannot hold its user in a loop of dialogs:
// a dialog asked for right after the window's previous one ended offers to
// stop the page's dialogs, and once that is chosen, the window's dialogs are
// answered at once without being shown (alert returns, confirm answers
// false, prompt null). The stop holds for the window, through the page's own
// reloads and moves, so that a page that reloads itself to ask again is not
// shown again; it ends when the user acts in one of the window's pages (a
// press of a pointer or a key in the page, not in a box) or when the program
// itself navigates the window (its first page, a menu page, a program link).
//
// The leave-page question is always asked: the engine asks it only of a
// document in which the user has acted, whose input may not be saved, and
// leaving is an answer that ends any loop of them. Once the window is
// closing, every dialog is answered at once.

#include <chrono>
#include <optional>

namespace vorn::fw {

// How soon after the previous dialog ended a dialog counts as "right after".
inline constexpr std::chrono::milliseconds DIALOG_AGAIN_WITHIN{3000};

enum class DialogKind { Alert, Confirm, Prompt, LeavePage };

enum class DialogTurn {
    Show,           // shown as it is
    ShowWithStop,   // shown, with the choice to stop the page's dialogs
    AnswerAtOnce,   // not shown: cancelled at once
};

class PageDialogRule {
public:
    using Clock = std::chrono::steady_clock;

    // A dialog is asked for at `now`.
    DialogTurn ask(DialogKind kind, Clock::time_point now) const;
    // The dialog shown after ask() ended at `now`; `stop`: the user chose to
    // stop the page's dialogs.
    void ended(Clock::time_point now, bool stop);
    // The user pressed a pointer or a key in one of the window's pages.
    void user_acted() { stopped_ = false; }
    // A document that the program itself navigated the window to is shown.
    void program_navigated() { stopped_ = false; }
    // The window is closing.
    void window_closing() { closing_ = true; }

private:
    std::optional<Clock::time_point> last_ended_;
    bool stopped_ = false;
    bool closing_ = false;
};

}  // namespace vorn::fw
