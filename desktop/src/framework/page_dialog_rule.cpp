#include "framework/page_dialog_rule.h"

namespace vorn::fw {

DialogTurn PageDialogRule::ask(Clock::time_point now) const {
    if (closing_ || stopped_) return DialogTurn::AnswerAtOnce;
    if (last_ended_ && now - *last_ended_ < DIALOG_AGAIN_WITHIN) return DialogTurn::ShowWithStop;
    return DialogTurn::Show;
}

void PageDialogRule::ended(Clock::time_point now, bool stop) {
    last_ended_ = now;
    if (stop) stopped_ = true;
}

void PageDialogRule::address_changed() {
    if (loading_) new_document();
}

void PageDialogRule::load_ended(bool document_shown) {
    if (loading_ && document_shown) new_document();
    loading_ = false;
}

void PageDialogRule::new_document() {
    // The time of the window's previous dialog stays: a page that reloads
    // itself to open a dialog again is still offered the stop.
    stopped_ = false;
    loading_ = false;
}

}  // namespace vorn::fw
