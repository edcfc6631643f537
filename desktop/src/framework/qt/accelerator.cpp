/*
 * Translates a menu accelerator into Qt's portable key text: the string is split on "+", every
 * token but the last must map to a distinct modifier, and the last must map to a key; any token
 * that does not map makes the whole result nullopt.
 */
#include "framework/qt/accelerator.h"

#include <array>
#include <cctype>
#include <utility>
#include <vector>

namespace vorn::fw {

namespace {

// Lowercases each byte with std::tolower so that names compare without case.
std::string lower(std::string_view text) {
    std::string out;
    for (char c : text) out.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    return out;
}

std::optional<std::string> modifier(const std::string& name) {
    if (name == "cmdorctrl" || name == "commandorcontrol" || name == "ctrl" || name == "control") return "Ctrl";
    if (name == "cmd" || name == "command" || name == "super" || name == "meta") return "Meta";
    if (name == "alt" || name == "option") return "Alt";
    if (name == "shift") return "Shift";
    return std::nullopt;
}

// A one-character token is a letter, uppercased ("h" gives "H"), a digit or one of the listed
// punctuation marks; "+" never arrives here as a token because it is the separator, hence the name
// Plus.
std::optional<std::string> key(std::string_view token) {
    if (token.size() == 1) {
        const auto c = static_cast<unsigned char>(token[0]);
        if (std::isalpha(c)) return std::string(1, static_cast<char>(std::toupper(c)));
        if (std::isdigit(c)) return std::string(token);
        static constexpr std::string_view punctuation = "=-,./;'[]\\`";
        if (punctuation.find(token[0]) != std::string_view::npos) return std::string(token);
        return std::nullopt;
    }
    const std::string name = lower(token);
    static const std::array<std::pair<std::string_view, std::string_view>, 20> named{{
        {"plus", "+"}, {"space", "Space"}, {"tab", "Tab"}, {"enter", "Return"}, {"return", "Return"},
        {"escape", "Esc"}, {"esc", "Esc"}, {"backspace", "Backspace"}, {"delete", "Del"}, {"insert", "Ins"},
        {"home", "Home"}, {"end", "End"}, {"pageup", "PgUp"}, {"pagedown", "PgDown"}, {"up", "Up"},
        {"down", "Down"}, {"left", "Left"}, {"right", "Right"}, {"arrowup", "Up"}, {"arrowdown", "Down"},
    }};
    for (const auto& [from, to] : named) {
        if (name == from) return std::string(to);
    }
    // The left and right arrow spellings are matched here, outside the table.
    if (name == "arrowleft") return "Left";
    if (name == "arrowright") return "Right";
    if (name.size() >= 2 && name.size() <= 3 && name[0] == 'f') {
        int number = 0;
        for (std::size_t i = 1; i < name.size(); ++i) {
            if (!std::isdigit(static_cast<unsigned char>(name[i]))) return std::nullopt;
            number = number * 10 + (name[i] - '0');
        }
        // Accepts f1 to f24 only: a leading zero ("f05", "f0") and numbers above 24 ("f25") are
        // refused.
        if (name[1] != '0' && number >= 1 && number <= 24) return "F" + std::to_string(number);
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::string> accelerator_to_portable_text(std::string_view accelerator) {
    std::vector<std::string_view> tokens;
    std::size_t pos = 0;
    while (true) {
        const std::size_t plus = accelerator.find('+', pos);
        // An empty accelerator gives one empty token, and "Ctrl+" gives an empty last token; key()
        // refuses both.
        tokens.push_back(accelerator.substr(pos, plus == std::string_view::npos ? std::string_view::npos : plus - pos));
        if (plus == std::string_view::npos) break;
        pos = plus + 1;
    }
    // The last token is the key; every other one a modifier, each at most once.
    std::string text;
    std::vector<std::string> seen;
    for (std::size_t i = 0; i + 1 < tokens.size(); ++i) {
        const std::optional<std::string> name = modifier(lower(tokens[i]));
        if (!name) return std::nullopt;
        // Duplicates are judged after mapping, so "Ctrl+CmdOrCtrl+A" is refused because both give
        // Ctrl.
        for (const std::string& other : seen) {
            if (other == *name) return std::nullopt;
        }
        seen.push_back(*name);
        text += *name + "+";
    }
    const std::optional<std::string> last = key(tokens.back());
    if (!last) return std::nullopt;
    // Example: "CmdOrCtrl+Shift+H" gives "Ctrl+Shift+H", and "Cmd+F12" gives "Meta+F12".
    return text + *last;
}

}  // namespace vorn::fw
