#pragma once
// A call of a page's `window.__VORN__.invoke(command, args)`, answered once.

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "core/result.h"
#include "framework/window.h"

namespace vorn::fw {

class App;

class CommandCall {
public:
    // `answer(ok, payload)`: payload is compact JSON text on success, the
    // error text on failure. The backend turns it into the page's promise.
    using Answer = std::function<void(bool ok, const std::string& payload)>;

    CommandCall(std::string name, nlohmann::json args, std::shared_ptr<Window> window, Answer answer)
        : name_(std::move(name)), args_(std::move(args)), window_(std::move(window)), answer_(std::move(answer)) {}

    const std::string& name() const { return name_; }
    const nlohmann::json& args() const { return args_; }
    const std::shared_ptr<Window>& window() const { return window_; }

    // Resolves the page's promise with a value given as compact JSON text.
    void resolve(const std::string& json_text) { answer_once(true, json_text); }
    // Rejects the page's promise with the text, unchanged.
    void reject(const std::string& message) { answer_once(false, message); }
    bool answered() const { return answered_.load(); }

private:
    void answer_once(bool ok, const std::string& payload) {
        if (answered_.exchange(true)) return;
        if (answer_) answer_(ok, payload);
    }

    std::string name_;
    nlohmann::json args_;
    std::shared_ptr<Window> window_;
    Answer answer_;
    std::atomic<bool> answered_{false};
};

// Returns false when the command name is not one of the handler's; the
// framework then rejects the call with `unknown_command_error`.
using CommandHandler = std::function<bool(App& app, const std::shared_ptr<CommandCall>& call)>;

// The framework's own error texts for calls it cannot carry out.
std::string unknown_command_error(const std::string& command);
std::string argument_error(const std::string& command, const std::string& key, const std::string& expected);
// A call whose arguments are not one JSON object.
std::string arguments_error(const std::string& command);
// A call the handler took but never answered, or whose handler failed.
std::string interrupted_command_error(const std::string& command);

// Argument decoding: a missing key, a null for a required key, or a value of
// another JSON type is the framework's argument error.
core::Result<std::string> string_arg(const CommandCall& call, const std::string& key);
core::Result<std::optional<std::string>> optional_string_arg(const CommandCall& call, const std::string& key);
core::Result<bool> bool_arg(const CommandCall& call, const std::string& key);

}  // namespace vorn::fw
