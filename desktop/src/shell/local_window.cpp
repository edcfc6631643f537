#include "shell/local_window.h"

#include <string>

#include "shell/platform_windows.h"
#include "shell/setup.h"

namespace vorn::shell {

bool is_local_origin(const core::Url& url) {
    return url.scheme() == LOCAL_SCHEME && url.host() == LOCAL_HOST && !url.port().has_value();
}

fw::WindowSpec local_window_spec(fw::App& app) {
    fw::WindowSpec spec;
    spec.label = std::string(SETTINGS_LABEL);
    spec.url = std::string(LOCAL_SCREEN_URL);
    spec.title = "VORN Agenda";
    spec.width = 980;
    spec.height = 680;
    spec.min_width = 420;
    spec.min_height = 560;
    spec.centred = true;
    spec.visible = true;
    fw::App* handle = &app;
    spec.hooks.navigation = [handle](const core::Url& target) { return guard_settings_navigation(*handle, target); };
    return spec;
}

}  // namespace vorn::shell
