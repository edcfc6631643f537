/*
 * Decides, for each dialog request, whether to show it, offer the stop, or answer at once.
 */
#include "framework/page_dialog_rule.h"

namespace vorn::fw {

DialogTurn PageDialogRule::ask(DialogKind kind, Clock::time_point now) const {
    if (closing_) return DialogTurn::AnswerAtOnce;
    if (kind == DialogKind::LeavePage) return DialogTurn::Show;
    if (stopped_) return DialogTurn::AnswerAtOnce;
    // Strictly under the limit: asked 2.9 s after the last end offers the stop, while at exactly 3
    // s it is shown plainly.
    if (last_ended_ && now - *last_ended_ < DIALOG_AGAIN_WITHIN) return DialogTurn::ShowWithStop;
    return DialogTurn::Show;
}

void PageDialogRule::ended(Clock::time_point now, bool stop) {
    last_ended_ = now;
    if (stop) stopped_ = true;
}

}  // namespace vorn::fw
