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
#include <string>
#include <vector>

namespace vorn::fw {

// How soon after the previous dialog ended a dialog counts as "right after".
inline constexpr std::chrono::milliseconds DIALOG_AGAIN_WITHIN{3000};

enum class DialogKind { Alert, Confirm, Prompt, LeavePage };

// Who started a navigation of the window's top frame.
enum class TopNavigation {
    Program,   // the program: its first page, a menu page, a program link
    Redirect,  // a redirect, of the navigation under way or the page's own
    Page,      // the page: a link, a script, a form, a reload, a move in history
};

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
    // The window is closing.
    void window_closing() { closing_ = true; }

    // What the window reports of its top frame: a navigation to `target` is
    // allowed to load; a document at `address` is shown (the address
    // changed to it, or a load ended there with a document). The program's
    // navigation ends the stop once a document at its target, or at the
    // target of a redirect that followed it, is shown; another navigation of
    // the page's own before that leaves the stop as it is.
    void navigation_allowed(const std::string& target, TopNavigation by);
    void document_at(const std::string& address);

private:
    std::optional<Clock::time_point> last_ended_;
    bool stopped_ = false;
    bool closing_ = false;
    std::vector<std::string> program_targets_;  // of the program's navigation under way
};

}  // namespace vorn::fw
