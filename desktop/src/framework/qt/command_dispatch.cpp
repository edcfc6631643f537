#include "framework/qt/command_dispatch.h"

#include <atomic>
#include <exception>
#include <utility>

namespace vorn::fw {

namespace {

// Shared by the copies of one wrapped answer; the last one to go rejects a
// call nobody answered.
class DropGuard {
public:
    DropGuard(std::string command, CommandCall::Answer answer)
        : command_(std::move(command)), answer_(std::move(answer)) {}
    DropGuard(const DropGuard&) = delete;
    DropGuard& operator=(const DropGuard&) = delete;

    ~DropGuard() {
        if (answered_.load() || !answer_) return;
        try {
            answer_(false, interrupted_command_error(command_));
        } catch (...) {
            // A destructor lets nothing out.
        }
    }

    void answer(bool ok, const std::string& payload) {
        answered_ = true;
        if (answer_) answer_(ok, payload);
    }

private:
    std::string command_;
    CommandCall::Answer answer_;
    std::atomic<bool> answered_{false};
};

}  // namespace

CommandCall::Answer answer_or_reject_when_dropped(std::string command, CommandCall::Answer answer) {
    auto guard = std::make_shared<DropGuard>(std::move(command), std::move(answer));
    return [guard](bool ok, const std::string& payload) { guard->answer(ok, payload); };
}

void run_command_handler(const CommandHandler& handler, App& app, const std::shared_ptr<CommandCall>& call) {
    // Every command takes named arguments: anything but an object would
    // read as an object without members, and a command whose arguments may
    // all be missing would run.
    if (!call->args().is_object()) {
        call->reject(arguments_error(call->name()));
        return;
    }
    bool handled = false;
    try {
        handled = handler && handler(app, call);
    } catch (const std::exception& error) {
        const std::string text = error.what();
        call->reject(text.empty() ? interrupted_command_error(call->name()) : text);
        return;
    } catch (...) {
        call->reject(interrupted_command_error(call->name()));
        return;
    }
    if (!handled) call->reject(unknown_command_error(call->name()));
}

}  // namespace vorn::fw
