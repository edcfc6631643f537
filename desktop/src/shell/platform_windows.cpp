/*
 * Opens and manages the program's platform windows: one main window on the active server, popups
 * for app pages, and the settings window brought forward on request. open_platform_path resolves a
 * path against the active server from a settings snapshot, then steers an existing main window or
 * creates one; build_platform_window gives main and popups the same init script and navigation,
 * new-window, title and download hooks. Closing main writes its maximised state and logical size
 * back into settings and shows the settings window with a state refresh.
 */
#include "shell/platform_windows.h"

#include <cmath>
#include <utility>

#include "context/app_context.h"
#include "shell/app_state.h"
#include "shell/attention.h"
#include "shell/downloads.h"
#include "shell/navigation.h"
#include "shell/page_additions.h"
#include "shell/server_address.h"
#include "shell/settings.h"
#include "shell/startup_settings.h"

namespace vorn::shell {

namespace {

// Fixed logical size of every popup; unlike main, popups never use the stored window size.
constexpr double POPUP_WIDTH = 1200;
constexpr double POPUP_HEIGHT = 800;
constexpr double POPUP_MIN_WIDTH = 640;
constexpr double POPUP_MIN_HEIGHT = 480;
// Appended to the first page of "main" only.
constexpr std::string_view APP_QUERY_PAIR = "vorn_app=agenda";

Settings snapshot(fw::App& app) {
    auto state = app.state<AppState>();
    return state ? settings_snapshot(*state) : Settings{};
}

// Adds the vorn_app pair after any query; the fragment stays where it is.
core::Url with_app_pair(core::Url target) {
    // For example ...?a=1 becomes ...?a=1&vorn_app=agenda, and a URL with no query gets
    // ?vorn_app=agenda.
    std::string query = target.query().value_or("");
    if (!query.empty()) query += '&';
    query += APP_QUERY_PAIR;
    target.set_query(std::move(query));
    return target;
}

// The server page for `path`, or "Page invalide.". Only paths on the server
// itself are accepted: a path that the URL rules turn into another host
// ("/\other.example/" reads as "//other.example/") is refused as well.
core::Result<core::Url> resolve_platform_page(const core::Url& server, std::string_view path) {
    // A lone "/" is allowed; "//x" is refused before parsing because it would be read as a host.
    if (path.empty() || path.front() != '/' || (path.size() > 1 && path.starts_with("//"))) {
        return core::fail(ERR_INVALID_PAGE);
    }
    auto target = core::Url::parse(path, &server);
    // The origin check after parsing catches forms the prefix test misses, such as the backslash
    // case.
    if (!target || !core::same_origin(target->origin(), server.origin())) {
        return core::fail(ERR_INVALID_PAGE);
    }
    return std::move(*target);
}

core::Status bring_forward_existing(fw::Window& main, const core::Url& target, bool navigate) {
    auto current = main.current_url();
    // A failed read of the current URL is passed on, and main is not shown.
    if (!current) return core::fail(current.error());
    // The main window stays tied to the server it was opened on; a target on another server is
    // refused instead of navigating main away.
    if (!core::same_origin(current->origin(), target.origin())) {
        return core::fail(ERR_OTHER_SERVER_OPEN);
    }
    // navigate is false when no path was asked for, so main is just raised on its current page.
    if (navigate) {
        if (auto done = main.navigate(target); !done) return done;
    }
    (void)main.unminimize();
    if (auto done = main.show(); !done) return done;
    return main.set_focus();
}

void stamp_last_opened(AppState& state) {
    (void)change_settings(state, [](Settings& settings) {
        for (ServerProfile& server : settings.servers) {
            // Only the first profile whose url equals the active server is stamped.
            if (server.url == settings.active) {
                server.last_opened = now_secs();
                break;
            }
        }
        return core::ok();
    });
}

core::Status create_main(fw::App& app, const Settings& copy, const core::Url& target) {
    const core::Origin origin = target.origin();
    // The app pair goes only into this first URL of main; popups and later navigations of main do
    // not get it.
    fw::WindowSpec window_spec = build_platform_window(app, std::string(MAIN_LABEL), with_app_pair(target), origin);
    window_spec.title = std::string(context::PRODUCT_NAME);
    window_spec.width = copy.window.width;
    window_spec.height = copy.window.height;
    window_spec.min_width = WIDTH_MIN;
    window_spec.min_height = HEIGHT_MIN;
    window_spec.maximized = copy.window.maximized;

    auto created = app.create_window(std::move(window_spec));
    if (!created) return core::fail(created.error());
    std::shared_ptr<fw::Window> main = *created;
    (void)main->set_zoom(copy.window.zoom);

    if (auto state = app.state<AppState>()) stamp_last_opened(*state);

    // The window owns its close handler and runs it itself, so the handler
    // refers to it without keeping it alive.
    fw::App* handle = &app;
    fw::Window* window = main.get();
    (void)main->on_close_requested(
        [handle, window](fw::CloseRequest& request) { handle_platform_window_event(*handle, *window, request); });

    // Once main exists the settings window is hidden; closing main brings it back through
    // show_settings_window.
    if (auto settings_window = app.window(SETTINGS_LABEL)) (void)settings_window->hide();
    return core::ok();
}

// The logical inner size worth storing, or nothing when the readings give no
// usable size (a failed read, a minimised window reporting 0, or a scale
// factor that is zero, negative or not a number).
std::optional<std::pair<double, double>> logical_size(fw::Window& window) {
    auto scale_read = window.scale_factor();
    // A failed scale read falls back to 1, so the physical size is stored as is.
    const double scale = scale_read ? *scale_read : 1.0;
    auto size = window.inner_size();
    if (!size) return std::nullopt;
    // For example 2400 by 1600 physical pixels at scale 2 store 1200 by 800 logical.
    const double width = static_cast<double>(size->width) / scale;
    const double height = static_cast<double>(size->height) / scale;
    const auto usable = [](double value) { return std::isfinite(value) && value > 0; };
    if (!usable(width) || !usable(height)) return std::nullopt;
    return std::make_pair(width, height);
}

}  // namespace

core::Status open_platform_path(fw::App& app, std::optional<std::string_view> path) {
    const Settings copy = snapshot(app);
    auto server = active_server_url(copy.active);
    if (!server) return core::fail(server.error());

    auto target = resolve_platform_page(*server, path.value_or(DEFAULT_PLATFORM_PATH));
    if (!target) return core::fail(target.error());

    if (auto main = app.window(MAIN_LABEL)) return bring_forward_existing(*main, *target, path.has_value());
    return create_main(app, copy, *target);
}

fw::WindowSpec build_platform_window(fw::App& app, std::string label, const core::Url& address,
                                     const core::Origin& server_origin) {
    fw::WindowSpec window_spec;
    window_spec.label = std::move(label);
    window_spec.url = address.href();
    window_spec.init_scripts = {page_additions_script()};
    fw::App* handle = &app;
    window_spec.hooks.navigation = [handle, server_origin](const core::Url& target,
                                                          const fw::OncePerUserAction& once_per_user_action) {
        return handle_platform_navigation(*handle, server_origin, target, once_per_user_action);
    };
    window_spec.hooks.new_window = [handle, server_origin](const core::Url& target,
                                                          const fw::OncePerUserAction& once_per_user_action) {
        handle_new_window(*handle, server_origin, target, once_per_user_action);
    };
    window_spec.hooks.title_changed = [handle](fw::Window& window, const std::string& title) {
        handle_title_changed(*handle, window, title);
    };
    window_spec.hooks.download_started = [handle](fw::Window& window, fw::DownloadStart& download) {
        handle_download(*handle, window, download);
    };
    window_spec.hooks.download_finished = [handle](fw::Window& window, const fw::DownloadEnd& download) {
        handle_download(*handle, window, download);
    };
    return window_spec;
}

void handle_platform_window_event(fw::App& app, fw::Window& main, fw::CloseRequest& /*request*/) {
    auto maximized_read = main.is_maximized();
    const bool maximized = maximized_read && *maximized_read;
    const auto size = logical_size(main);

    if (auto state = app.state<AppState>()) {
        (void)change_settings(*state, [&](Settings& settings) {
            settings.window.maximized = maximized;
            // Size is kept only for a normal window, so a maximised close leaves the previous
            // width and height for the next un-maximised start.
            if (size && !maximized) {
                settings.window.width = size->first;
                settings.window.height = size->second;
            }
            return core::ok();
        });
    }
    show_settings_window(app, false);
}

void open_popup_window(fw::App& app, const core::Url& address, const core::Origin& server_origin) {
    auto state = app.state<AppState>();
    if (!state) return;
    // fetch_add returns the previous value, so the first popup is numbered 1 and labels stay
    // distinct even across concurrent calls.
    const std::uint64_t number = state->popup_counter.fetch_add(1) + 1;
    // Popups take the stored zoom of main, read once at creation.
    const double zoom = settings_snapshot(*state).window.zoom;

    fw::WindowSpec window_spec =
        build_platform_window(app, std::string(POPUP_LABEL_PREFIX) + std::to_string(number), address, server_origin);
    window_spec.title = std::string(context::PRODUCT_NAME);
    window_spec.width = POPUP_WIDTH;
    window_spec.height = POPUP_HEIGHT;
    window_spec.min_width = POPUP_MIN_WIDTH;
    window_spec.min_height = POPUP_MIN_HEIGHT;

    auto created = app.create_window(std::move(window_spec));
    // A popup that cannot be created is dropped silently; the caller learns nothing.
    if (!created) return;
    (void)(*created)->set_zoom(zoom);
}

// show_form picks the script: the server form for the settings route, a state refresh after main
// closes; each is guarded so a page without the function does nothing.
void show_settings_window(fw::App& app, bool show_form) {
    auto window = app.window(SETTINGS_LABEL);
    if (!window) return;
    (void)window->unminimize();
    (void)window->show();
    (void)window->set_focus();
    (void)window->eval(show_form ? "window.showServerSettings&&window.showServerSettings()"
                                 : "window.refreshDesktopState&&window.refreshDesktopState()");
}

}  // namespace vorn::shell
