/*
 * Recognises the origin of the embedded local screen and builds the settings window's spec, whose
 * navigation hook sends every target to guard_settings_navigation.
 */
#include "shell/local_window.h"

#include <string>

#include "context/app_context.h"
#include "shell/platform_windows.h"
#include "shell/setup.h"

namespace vorn::shell {

bool is_local_origin(const core::Url& url) {
    return url.scheme() == LOCAL_SCHEME && url.host() == LOCAL_HOST && !url.port().has_value();
}

fw::WindowSpec local_window_spec(fw::App& app) {
    fw::WindowSpec window_spec;
    window_spec.label = std::string(SETTINGS_LABEL);
    window_spec.url = std::string(LOCAL_SCREEN_URL);
    window_spec.title = std::string(context::PRODUCT_NAME);
    window_spec.width = 980;
    window_spec.height = 680;
    window_spec.min_width = 420;
    window_spec.min_height = 560;
    window_spec.centred = true;
    window_spec.visible = true;
    // The hook captures the app by pointer, not by copy, so the app must outlive this window.
    fw::App* handle = &app;
    window_spec.hooks.navigation = [handle](const core::Url& target, const fw::OncePerUserAction&) {
        return guard_settings_navigation(*handle, target);
    };
    return window_spec;
}

}  // namespace vorn::shell
