/*
 * Computes the next zoom factor by stepping and rounding, or by resetting, and stores it through
 * change_settings. It then applies the stored value to the main window and every popup window, and
 * shows it in whole percent as an info alert in the main page.
 */
#include "shell/zoom.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "shell/app_state.h"
#include "shell/page_alerts.h"
#include "shell/platform_windows.h"
#include "shell/startup_settings.h"

namespace vorn::shell {

double next_zoom(double current, ZoomMode mode, double change) {
    // std::round takes halves away from zero.
    const double zoom = mode == ZoomMode::Reset ? ZOOM_RESET : std::round((current + change) * 10.0) / 10.0;
    return std::clamp(zoom, ZOOM_MIN, ZOOM_MAX);
}

std::string zoom_message(double zoom) { return "Zoom : " + std::to_string(std::llround(zoom * 100.0)) + " %"; }

void apply_zoom(fw::App& app, ZoomMode mode, double change) {
    const std::shared_ptr<AppState> state = app.state<AppState>();
    if (!state) return;
    const core::Result<Settings> changed = change_settings(*state, [mode, change](Settings& settings) {
        settings.window.zoom = next_zoom(settings.window.zoom, mode, change);
        return core::ok();
    });
    // When change_settings fails, no window is zoomed and no alert appears.
    if (!changed) return;
    const double zoom = changed->window.zoom;

    // The local window keeps its own size of text.
    for (const std::shared_ptr<fw::Window>& window : app.windows()) {
        const std::string label = window->label();
        if (label == MAIN_LABEL || label.starts_with(POPUP_LABEL_PREFIX)) (void)window->set_zoom(zoom);
    }
    if (const std::shared_ptr<fw::Window> main = app.window(MAIN_LABEL)) {
        alert(*main, AlertKind::Info, zoom_message(zoom));
    }
}

}  // namespace vorn::shell
