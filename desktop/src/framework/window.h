#pragma once
// A web-view window of the framework, found again by its label. Every
// operation may be called from any thread; the backend carries it to the GUI
// thread and answers a result or the window layer's own error text.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/result.h"
#include "core/url.h"

namespace vorn::fw {

using core::Result;
using core::Status;

struct PhysicalSize {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

enum class AttentionKind { Critical, Informational };

class Window;

// A download that starts: the handler may replace the proposed destination.
struct DownloadStart {
    std::string url;
    std::filesystem::path destination;
};

struct DownloadEnd {
    std::string url;
    std::optional<std::filesystem::path> path;
    bool success = false;
};

// Runs `hand_over` (an address given to the system, another window brought
// forward) only when the page's user has acted since the window's last
// hand-over: at most one hand-over per user action (a press of a mouse
// button, a touch or a key in the page or a frame of it; a key held down is
// one), none without one. One count per window, whatever path hands over (a
// navigation, a request for a new window). A navigation that the page starts
// on a current action carries it into the document it loads, for the rest
// of the action's lifespan; the program's own navigations carry none and
// hand nothing over. Otherwise drops it. It may run after the hook has
// answered.
using OncePerUserAction = std::function<void(std::function<void()> hand_over)>;

// Per-window hooks, installed when the window is built. Absent hooks keep the
// layer's default (navigation allowed, download saved where proposed).
struct WindowHooks {
    // Every top-frame navigation, the window's first page included; true allows.
    // A target that does not parse as a URL is refused without asking. Whatever
    // the hook answers, the layer never loads an address of a scheme that the
    // web view does not show itself (mailto:, sftp:, ...), nor hands one to
    // the system: only the hook does that. Frames load what the web view shows
    // itself (http, https, about, data, blob) without asking, and nothing
    // else. A backend whose engine shows some documents without asking
    // (about: addresses) asks once they are shown, and a refused one gives
    // way to the window's last allowed document. What the navigation hands
    // over outside the page goes through `once_per_user_action`.
    std::function<bool(const core::Url& target, const OncePerUserAction& once_per_user_action)> navigation;
    // A page asks for a new window; the layer refuses it after the hook runs.
    // What the request hands over outside the page goes through
    // `once_per_user_action`, the same count as the navigations'.
    std::function<void(const core::Url& target, const OncePerUserAction& once_per_user_action)> new_window;
    std::function<void(Window& window, DownloadStart& download)> download_started;
    std::function<void(Window& window, const DownloadEnd& download)> download_finished;
    std::function<void(Window& window, const std::string& title)> title_changed;
};

struct WindowSpec {
    std::string label;
    std::string url;  // the first page, a full address
    std::string title;
    double width = 800;  // inner size, logical pixels
    double height = 600;
    std::optional<double> min_width;
    std::optional<double> min_height;
    bool maximized = false;
    bool centred = false;
    bool visible = true;
    // Run in the top frame of every document, at its creation, before the
    // page's own scripts; never in frames.
    std::vector<std::string> init_scripts;
    WindowHooks hooks;
};

// A close request, which the handler may prevent.
struct CloseRequest {
    bool prevented = false;
    void prevent() { prevented = true; }
};

class Window {
public:
    virtual ~Window() = default;

    virtual std::string label() const = 0;

    virtual Status unminimize() = 0;
    virtual Status show() = 0;
    virtual Status hide() = 0;
    virtual Status set_focus() = 0;
    virtual Result<bool> is_focused() = 0;
    virtual Result<bool> is_visible() = 0;
    virtual Result<bool> is_maximized() = 0;
    virtual Result<double> scale_factor() = 0;
    virtual Result<PhysicalSize> inner_size() = 0;
    virtual Status set_title(const std::string& title) = 0;
    virtual Status set_zoom(double factor) = 0;
    virtual Status navigate(const core::Url& url) = 0;
    // The address of the top-level document.
    virtual Result<core::Url> current_url() = 0;
    // Evaluates a script in the top frame without waiting for its result.
    virtual Status eval(const std::string& script) = 0;
    // nullopt cancels a pending request.
    virtual Status request_attention(std::optional<AttentionKind> kind) = 0;
    // Best effort; nullopt removes the badge.
    virtual Status set_badge(std::optional<std::int64_t> count) = 0;
    // The one close handler of the window; replaces an earlier one.
    virtual Status on_close_requested(std::function<void(CloseRequest&)> handler) = 0;
};

}  // namespace vorn::fw
