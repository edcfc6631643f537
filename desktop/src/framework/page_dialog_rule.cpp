#include "framework/page_dialog_rule.h"

#include <algorithm>

namespace vorn::fw {

DialogTurn PageDialogRule::ask(DialogKind kind, Clock::time_point now) const {
    if (closing_) return DialogTurn::AnswerAtOnce;
    if (kind == DialogKind::LeavePage) return DialogTurn::Show;
    if (stopped_) return DialogTurn::AnswerAtOnce;
    if (last_ended_ && now - *last_ended_ < DIALOG_AGAIN_WITHIN) return DialogTurn::ShowWithStop;
    return DialogTurn::Show;
}

void PageDialogRule::ended(Clock::time_point now, bool stop) {
    last_ended_ = now;
    if (stop) stopped_ = true;
}

void PageDialogRule::navigation_allowed(const std::string& target, TopNavigation by) {
    switch (by) {
        case TopNavigation::Program: program_targets_ = {target}; break;
        case TopNavigation::Redirect:
            if (!program_targets_.empty()) program_targets_.push_back(target);
            break;
        case TopNavigation::Page: program_targets_.clear(); break;
    }
}

void PageDialogRule::document_at(const std::string& address) {
    if (std::find(program_targets_.begin(), program_targets_.end(), address) == program_targets_.end()) return;
    program_targets_.clear();
    stopped_ = false;
}

}  // namespace vorn::fw
