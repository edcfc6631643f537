#include "shell/desktop_entry.h"

#include "core/text.h"

namespace vorn::shell {

namespace {

// The characters that oblige an Exec argument to be quoted. Tab and line feed
// are reserved too, but a path holding a control character is refused.
constexpr std::string_view RESERVED = " \"'\\><~|&;$*?#`()";

}  // namespace

std::optional<std::string> desktop_exec_argument(std::string_view path) {
    if (path.empty() || !core::is_valid_utf8(path) || core::has_control(path)) return std::nullopt;
    // Quoted only where the rules require it: some launchers (xdg-open's
    // generic mode among them) take the first word of Exec as it stands,
    // quotes included, for the program.
    const bool quote = path.find_first_of(RESERVED) != std::string_view::npos;
    // Inside double quotes, a backslash goes before the double quote,
    // backtick, dollar sign and backslash.
    std::string argument = quote ? "\"" : "";
    for (char c : path) {
        if (quote && (c == '"' || c == '`' || c == '$' || c == '\\')) argument += '\\';
        if (c == '%') argument += '%';
        argument += c;
    }
    if (quote) argument += '"';
    // The string-value escape is undone before the quoting, so every
    // backslash of the argument is written twice.
    std::string escaped;
    for (char c : argument) {
        if (c == '\\') escaped += '\\';
        escaped += c;
    }
    return escaped;
}

std::string desktop_entry_text(std::string_view exec_argument) {
    std::string text = "[Desktop Entry]\n";
    text += "Type=Application\n";
    text += "Name=" + std::string(context::PRODUCT_NAME) + "\n";
    text += "Exec=" + std::string(exec_argument) + " %u\n";
    text += "Icon=" + std::string(ICON_NAME) + "\n";
    text += "Terminal=false\n";
    text += "Categories=Office;Calendar;\n";
    text += "MimeType=x-scheme-handler/" + std::string(context::LINK_SCHEME) + ";\n";
    text += "StartupWMClass=" + std::string(context::APP_IDENTIFIER) + "\n";
    return text;
}

}  // namespace vorn::shell
