#pragma once
// What the framework builds an application from, and the run entry. The
// backend (framework/qt) carries it out; nothing here depends on Qt.

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"
#include "framework/app.h"
#include "framework/command.h"
#include "framework/menu.h"

namespace vorn::fw {

// The answer to one request on the application's own origin (vorn://).
struct OwnOriginResponse {
    std::string content_type;
    std::string body;
    // The Content-Security-Policy header value of an HTML page. Where the
    // backend cannot send response headers, `body` already carries it as a
    // <meta http-equiv> element at the top of <head>.
    std::optional<std::string> content_security_policy;
};

// Facilities, initialised while the application is built, in this order:
// single instance, links, notifications, updates.

// Only one process per user: a later launch hands its argument list (program
// path first) and working directory to the running instance and ends. The
// claim comes before anything else of the build, the GUI and the menu
// included; the running instance hears of later launches once setup has run.
struct SingleInstanceFacility {
    std::function<void(App& app, std::vector<std::string> args, std::string cwd)> on_second_instance;
};

// Links of the program's own URL schemes: the links of this launch and the
// new-link events of a second launch (App::launch_links, App::on_new_link).
struct LinkFacility {
    std::vector<std::string> schemes;
};

// Desktop notifications (App::notify), shown under the application's name,
// with its icon, and tied to its desktop entry where the system has them.
struct NotificationFacility {
    std::string app_name;
    std::string icon;           // an icon theme name
    std::string desktop_entry;  // the entry's name without ".desktop"
};

// The self-update facility's configuration. The application finds it again
// as shared state: `app.state<UpdateFacility>()`.
struct UpdateFacility {
    std::vector<std::string> endpoints;
    std::string public_key;  // minisign public key, base64 of the key file
    // The launch's arguments after the program name, which an installer
    // passes to the relaunched application; filled in by the backend.
    std::vector<std::string> program_args;
};

struct AppConfig {
    std::string identifier;    // reverse-domain name: single-instance name, web-view data
    std::string product_name;  // menu's About item
    std::string version;       // menu's About item
    // Where the web views keep cookies, storage and cache; created when missing.
    std::filesystem::path web_data_dir;

    // Serves vorn://<any host>/<path>: takes the raw (still percent-encoded)
    // path of the request. A failure fails the request.
    std::function<core::Result<OwnOriginResponse>(std::string_view request_path)> serve_own_origin;
    // PNG bytes given to every window as its icon; empty: the system's default.
    std::string window_icon_png;

    std::optional<SingleInstanceFacility> single_instance;
    std::optional<LinkFacility> links;
    std::optional<NotificationFacility> notifications;
    std::optional<UpdateFacility> updates;

    // Shared states registered on the application before anything else runs.
    std::vector<std::function<void(App&)>> states;
    // Called once while building, after the single-instance claim and before
    // the other facilities; a failure fails the build.
    std::function<core::Result<Menu>(App&)> build_menu;
    // The chosen item's id, for items of the program's own (not predefined roles).
    std::function<void(App&, const std::string& id)> menu_event;
    // Every page's `window.__VORN__.invoke(command, args)`.
    CommandHandler commands;
    // Called once on the event-loop thread when the event loop starts; a
    // failure ends the run.
    std::function<core::Status(App&)> setup;
};

struct RunOutcome {
    enum class Kind {
        Exited,       // the event loop ended, or a second launch handed over
        BuildFailed,  // a facility, the menu or the event loop could not be made
        SetupFailed,  // the setup hook answered a failure (already reported)
    };
    Kind kind = Kind::Exited;
    int exit_status = 0;
    std::string description;  // BuildFailed, SetupFailed
};

// Builds the application on the calling (main) thread and runs its event
// loop. A setup failure is written to the standard error stream by the
// framework in its own words; a build failure is left to the caller.
RunOutcome run(AppConfig config, int argc, char** argv);

}  // namespace vorn::fw
