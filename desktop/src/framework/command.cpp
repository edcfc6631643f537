/*
 * Builds the framework's French error texts and decodes a command call's named arguments: each
 * decoder looks the key up in the call's JSON object and returns the typed value, or fails with
 * argument_error naming the command, the key and the expected type.
 */
#include "framework/command.h"

namespace vorn::fw {

std::string unknown_command_error(const std::string& command) {
    return "commande " + command + " introuvable";
}

std::string argument_error(const std::string& command, const std::string& key, const std::string& expected) {
    return "argument `" + key + "` invalide pour la commande `" + command + "` : " + expected + " attendu";
}

std::string arguments_error(const std::string& command) {
    return "arguments invalides pour la commande `" + command + "` : objet attendu";
}

std::string interrupted_command_error(const std::string& command) {
    return "commande " + command + " interrompue";
}

namespace {

// Returns a pointer into the call's own arguments, valid only while the call lives; arguments that
// are not an object have no keys here, so every lookup fails.
const nlohmann::json* find_arg(const CommandCall& call, const std::string& key) {
    if (!call.args().is_object()) return nullptr;
    auto it = call.args().find(key);
    return it == call.args().end() ? nullptr : &*it;
}

}  // namespace

core::Result<std::string> string_arg(const CommandCall& call, const std::string& key) {
    const nlohmann::json* value = find_arg(call, key);
    if (value == nullptr || !value->is_string()) return core::fail(argument_error(call.name(), key, "texte"));
    return value->get<std::string>();
}

core::Result<std::optional<std::string>> optional_string_arg(const CommandCall& call, const std::string& key) {
    const nlohmann::json* value = find_arg(call, key);
    // A missing key and an explicit null both give an empty optional; only a present value of
    // another type fails, e.g. {"path": 3} gives an error naming `path`.
    if (value == nullptr || value->is_null()) return std::optional<std::string>{};
    if (!value->is_string()) return core::fail(argument_error(call.name(), key, "texte"));
    return std::optional<std::string>{value->get<std::string>()};
}

core::Result<bool> bool_arg(const CommandCall& call, const std::string& key) {
    const nlohmann::json* value = find_arg(call, key);
    if (value == nullptr || !value->is_boolean()) return core::fail(argument_error(call.name(), key, "booléen"));
    return value->get<bool>();
}

}  // namespace vorn::fw
