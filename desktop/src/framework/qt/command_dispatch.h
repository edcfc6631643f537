#pragma once
// How the framework hands a page's call to the command handler so that the
// page's promise always settles: exactly one answer, whatever the handler
// does with the call.

#include <memory>
#include <string>

#include "framework/command.h"

namespace vorn::fw {

// Wraps the answer of a call named `command`: when the call goes away
// unanswered (a task holding it threw, or was dropped), the wrapped answer
// rejects it with `interrupted_command_error(command)`.
CommandCall::Answer answer_or_reject_when_dropped(std::string command, CommandCall::Answer answer);

// Runs the handler on the call. A call whose arguments are not a JSON object
// (an array, a number, null, text the backend could not read) is rejected
// with `arguments_error` before the handler sees it. A handler that throws
// rejects the call with the error's text (or `interrupted_command_error`
// when it carries none); a name the handler does not know is rejected with
// `unknown_command_error`. Nothing escapes to the caller.
void run_command_handler(const CommandHandler& handler, App& app, const std::shared_ptr<CommandCall>& call);

}  // namespace vorn::fw
