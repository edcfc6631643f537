#include "framework/qt/display_check.h"

#include <cstdlib>
#include <filesystem>
#include <string_view>
#include <vector>

#include <xcb/xcb.h>

namespace vorn::fw::qt {

namespace {

std::string env(const char* name) {
    const char* value = std::getenv(name);
    return value == nullptr ? std::string() : std::string(value);
}

std::string lower(std::string text) {
    for (char& c : text) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return text;
}

// The platforms Qt will try, in order, as it chooses them: QT_QPA_PLATFORM
// (a ";"-separated list, each name possibly followed by ":options"), else
// the session type, else X11.
std::vector<std::string> platforms() {
    std::string chosen = env("QT_QPA_PLATFORM");
    if (chosen.empty()) {
        const std::string session = lower(env("XDG_SESSION_TYPE"));
        const std::string desktop = lower(env("XDG_CURRENT_DESKTOP") + ":" + env("XDG_SESSION_DESKTOP"));
        chosen = session == "wayland" && desktop.find("gnome") == std::string::npos ? "wayland;xcb" : "xcb";
    }
    std::vector<std::string> names;
    std::size_t pos = 0;
    while (pos <= chosen.size()) {
        std::size_t end = chosen.find(';', pos);
        if (end == std::string::npos) end = chosen.size();
        std::string name = chosen.substr(pos, end - pos);
        name = name.substr(0, name.find(':'));
        if (!name.empty()) names.push_back(name);
        pos = end + 1;
    }
    return names;
}

std::optional<std::string> x11_unavailable() {
    const std::string display = env("DISPLAY");
    if (display.empty()) return "aucun affichage X11 (DISPLAY n’est pas défini)";
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    const int error = xcb_connection_has_error(connection);
    xcb_disconnect(connection);
    if (error != 0) return "impossible d’ouvrir l’affichage X11 « " + display + " »";
    return std::nullopt;
}

std::optional<std::string> wayland_unavailable() {
    const std::string display = env("WAYLAND_DISPLAY");
    if (display.empty()) return "aucun affichage Wayland (WAYLAND_DISPLAY n’est pas défini)";
    const std::filesystem::path socket = display.front() == '/' ? std::filesystem::path(display)
                                                                : std::filesystem::path(env("XDG_RUNTIME_DIR")) / display;
    std::error_code ignored;
    if (!std::filesystem::exists(socket, ignored)) return "impossible d’ouvrir l’affichage Wayland « " + display + " »";
    return std::nullopt;
}

}  // namespace

std::optional<std::string> display_unavailable() {
    std::optional<std::string> first_failure;
    for (const std::string& name : platforms()) {
        std::optional<std::string> failure;
        if (name == "xcb") {
            failure = x11_unavailable();
        } else if (name.rfind("wayland", 0) == 0) {
            failure = wayland_unavailable();
        }
        // Other platforms (offscreen, vnc, eglfs…) open without a display server.
        if (!failure) return std::nullopt;
        if (!first_failure) first_failure = failure;
    }
    return first_failure;
}

}  // namespace vorn::fw::qt
