/*
 * Checks, in order, whether a display server can be reached for each platform in the chosen list.
 * The first platform that can open ends the probe with no failure; when none can, the first
 * failure's text is kept. A working X11 connection is handed to the probe, which keeps it open
 * until release().
 */
#include "framework/qt/display_check.h"

#include <cstdlib>
#include <filesystem>
#include <string_view>
#include <utility>
#include <vector>

#include <xcb/xcb.h>

#include "core/utf8_path.h"

namespace vorn::fw::qt {

namespace {

std::string env(const char* name) {
    const char* value = std::getenv(name);
    return value == nullptr ? std::string() : std::string(value);
}

std::string lower(std::string text) {
    // Lowercases ASCII only, whatever the locale.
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
        // A Wayland session outside GNOME tries wayland, then xcb; any other case, including GNOME
        // on Wayland, tries xcb only.
        chosen = session == "wayland" && desktop.find("gnome") == std::string::npos ? "wayland;xcb" : "xcb";
    }
    std::vector<std::string> names;
    std::size_t pos = 0;
    while (pos <= chosen.size()) {
        std::size_t end = chosen.find(';', pos);
        if (end == std::string::npos) end = chosen.size();
        std::string name = chosen.substr(pos, end - pos);
        // Options are dropped, so "wayland:foo;xcb" gives wayland, then xcb; empty entries, such
        // as one after a trailing ";", are skipped.
        name = name.substr(0, name.find(':'));
        if (!name.empty()) names.push_back(name);
        pos = end + 1;
    }
    return names;
}

std::optional<std::string> x11_unavailable(xcb_connection_t*& held) {
    const std::string display = env("DISPLAY");
    if (display.empty()) return "aucun affichage X11 (DISPLAY n’est pas défini)";
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    // xcb_connect returns a connection object even on failure, and it still has to be
    // disconnected.
    if (xcb_connection_has_error(connection) != 0) {
        xcb_disconnect(connection);
        return "impossible d’ouvrir l’affichage X11 « " + display + " »";
    }
    // Only a working connection is stored; the caller's held pointer is left untouched on failure.
    held = connection;
    return std::nullopt;
}

std::optional<std::string> wayland_unavailable() {
    const std::string display = env("WAYLAND_DISPLAY");
    if (display.empty()) return "aucun affichage Wayland (WAYLAND_DISPLAY n’est pas défini)";
    // A relative WAYLAND_DISPLAY names a socket under XDG_RUNTIME_DIR; only the socket's existence
    // is checked, and no connection is made.
    const std::filesystem::path socket = display.front() == '/' ? core::utf8_to_path(display)
                                                                : core::utf8_to_path(env("XDG_RUNTIME_DIR")) / core::utf8_to_path(display);
    std::error_code ignored;
    if (!std::filesystem::exists(socket, ignored)) return "impossible d’ouvrir l’affichage Wayland « " + display + " »";
    return std::nullopt;
}

}  // namespace

// The moved-from probe is left without a connection, so only one of the two ever disconnects it.
DisplayProbe::DisplayProbe(DisplayProbe&& other) noexcept
    : failure(std::move(other.failure)), held_(std::exchange(other.held_, nullptr)) {}

void DisplayProbe::release() {
    if (held_ != nullptr) xcb_disconnect(std::exchange(held_, nullptr));
}

DisplayProbe probe_display() {
    DisplayProbe probe;
    std::optional<std::string> first_failure;
    for (const std::string& name : platforms()) {
        std::optional<std::string> failure;
        if (name == "xcb") {
            failure = x11_unavailable(probe.held_);
        } else if (name.rfind("wayland", 0) == 0) {
            failure = wayland_unavailable();
        }
        // Other platforms (offscreen, vnc, eglfs…) open without a display server.
        if (!failure) return probe;
        if (!first_failure) first_failure = failure;
    }
    probe.failure = std::move(first_failure);
    return probe;
}

}  // namespace vorn::fw::qt
