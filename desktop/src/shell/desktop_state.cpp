/*
 * Builds the JSON replies of the desktop's local commands, each with its own JsonWriter: the
 * settings with their list of servers, and the module description taken from MENU_PAGES.
 * respond_desktop_state turns a settings read into a command answer. A failed read rejects the
 * call with its error text, and a successful one resolves it with the settings JSON.
 */
#include "shell/desktop_state.h"

#include "context/app_context.h"
#include "core/json_writer.h"
#include "core/text.h"
#include "shell/menu_pages.h"
#include "shell/platform_windows.h"

namespace vorn::shell {

std::string desktop_state_json(fw::App& app, const Settings& settings) {
    core::JsonWriter json;
    json.begin_object();
    json.key("active").string(settings.active);
    json.key("auto_open").boolean(settings.auto_open);
    json.key("servers").begin_array();
    for (const ServerProfile& server : settings.servers) {
        json.begin_object();
        json.key("url").string(server.url);
        json.key("label").string(server.label);
        json.key("last_ok").integer(server.last_ok);
        json.key("last_latency_ms").integer(server.last_latency_ms);
        json.key("last_opened").integer(server.last_opened);
        json.end_object();
    }
    json.end_array();
    json.key("version").string(context::SHELL_VERSION);
    json.key("os").string("Windows");
    // platform_open is looked up on each call and is true only while the app holds a window under
    // MAIN_LABEL.
    json.key("platform_open").boolean(app.window(MAIN_LABEL) != nullptr);
    json.end_object();
    return json.text();
}

std::string module_info_json(std::string_view open_server) {
    core::JsonWriter json;
    json.begin_object();
    json.key("name").string(context::PRODUCT_NAME);
    // The start page is the first menu page, so MENU_PAGES must not be empty.
    json.key("start").string(MENU_PAGES.front().path);
    json.key("pages").begin_array();
    for (const MenuPage& page : MENU_PAGES) {
        json.begin_array().string(page.key).string(page.label).end_array();
    }
    json.end_array();
    json.key("open_server");
    // A name made only of white space gives null; any other name is written exactly as given,
    // without trimming.
    if (core::trim_white_space(open_server).empty()) {
        json.null();
    } else {
        json.string(open_server);
    }
    json.end_object();
    return json.text();
}

void respond_desktop_state(fw::App& app, fw::CommandCall& call, const core::Result<Settings>& settings) {
    if (!settings) {
        call.reject(settings.error());
        return;
    }
    call.resolve(desktop_state_json(app, *settings));
}

}  // namespace vorn::shell
