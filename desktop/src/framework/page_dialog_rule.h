#pragma once
// When a page's dialog (alert, confirm, prompt, the leave-page question) is
// shown, for one window's page. A page cannot hold its user in a loop of
// dialogs: a dialog asked for right after the window's previous one ended
// offers to stop the dialogs of the page's document, and once that is
// chosen, that document's dialogs are answered at once without being shown
// (alert returns, confirm answers false, prompt null). Another document in
// the window shows its dialogs again. Once the window is closing, every
// dialog is answered at once.

#include <chrono>
#include <optional>

namespace vorn::fw {

// How soon after the previous dialog ended a dialog counts as "right after".
inline constexpr std::chrono::milliseconds DIALOG_AGAIN_WITHIN{3000};

enum class DialogTurn {
    Show,           // shown as it is
    ShowWithStop,   // shown, with the choice to stop the document's dialogs
    AnswerAtOnce,   // not shown: cancelled at once
};

class PageDialogRule {
public:
    using Clock = std::chrono::steady_clock;

    // A dialog is asked for at `now`.
    DialogTurn ask(Clock::time_point now) const;
    // The dialog shown after ask() ended at `now`; `stop`: the user chose to
    // stop the dialogs of the document.
    void ended(Clock::time_point now, bool stop);
    // The window is closing.
    void window_closing() { closing_ = true; }

    // What the window reports of its top frame's loads. A document replaces
    // the one shown once a load of another document has started and then
    // either changes the window's address or ends with a document shown (an
    // error page included); a load that ends without one (refused,
    // cancelled, a download) leaves the document as it was. Changes of the
    // address without such a load (fragments, history.pushState) belong to
    // the document shown.
    void load_started() { loading_ = true; }
    void address_changed();
    void load_ended(bool document_shown);

private:
    void new_document();

    std::optional<Clock::time_point> last_ended_;
    bool stopped_ = false;
    bool closing_ = false;
    bool loading_ = false;
};

}  // namespace vorn::fw
