/*
 * Builds the live settings at start-up from the saved text and two fallback seeds.
 * prepare_startup_settings works only on the StartupSources it is handed: it parses the text or
 * keeps defaults, drops non-canonical servers, clamps the window, seeds an empty server list, then
 * repairs `active`. load_startup_settings fills those sources from the configuration directory and
 * the environment. The seeds are functions, so server-url.txt and VORN_APP_URL are read only when
 * the list is still empty.
 */
#include "shell/startup_settings.h"

#include <algorithm>

#include "shell/server_address.h"
#include "shell/utf8_file.h"

namespace vorn::shell {

namespace {

// Out-of-range values move to the nearest bound, e.g. zoom 3.0 becomes 2.0 and width 500 becomes
// 860.
void clamp_window(WindowState& window) {
    window.zoom = std::clamp(window.zoom, ZOOM_MIN, ZOOM_MAX);
    window.width = std::clamp(window.width, WIDTH_MIN, WIDTH_MAX);
    window.height = std::clamp(window.height, HEIGHT_MIN, HEIGHT_MAX);
}

// The seed text: server-url.txt when it can be read, else VORN_APP_URL. A
// readable file whose text is refused leaves the variable unread.
std::optional<std::string> seed_text(const StartupSources& sources) {
    // A readable file answers first, and the environment is then never asked. A file that gives
    // nullopt falls through to the variable.
    if (sources.server_url_file) {
        if (auto text = sources.server_url_file()) return text;
    }
    if (sources.app_url_env) return sources.app_url_env();
    return std::nullopt;
}

// A missing or unparseable seed leaves the list empty, and choose_active then clears `active`. The
// stored url is the normalized href, so `active` matches it exactly.
void seed_server(Settings& settings, const StartupSources& sources) {
    auto text = seed_text(sources);
    if (!text) return;
    auto url = normalize_server_url(*text);
    if (!url) return;
    ServerProfile profile;
    profile.url = url->href();
    profile.label = host_label(*url);
    settings.active = profile.url;
    settings.servers.push_back(std::move(profile));
}

void choose_active(Settings& settings) {
    if (settings.servers.empty()) {
        settings.active.clear();
        return;
    }
    bool known = std::any_of(settings.servers.begin(), settings.servers.end(),
                             [&](const ServerProfile& server) { return server.url == settings.active; });
    if (!known) settings.active = settings.servers.front().url;
}

}  // namespace

Settings prepare_startup_settings(const StartupSources& sources) {
    Settings settings;
    if (sources.settings_text) {
        if (auto read = read_settings(*sources.settings_text)) settings = std::move(*read);
    }
    // Filtering runs before seeding, so a file whose servers are all non-canonical still gets a
    // seeded server.
    std::erase_if(settings.servers, [](const ServerProfile& server) { return !is_canonical_url(server.url); });
    clamp_window(settings.window);
    if (settings.servers.empty()) seed_server(settings, sources);
    choose_active(settings);
    // The version is forced to 1, whatever the file held.
    settings.version = 1;
    return settings;
}

Settings load_startup_settings(const std::filesystem::path& config_dir) {
    StartupSources sources;
    sources.settings_text = read_utf8_file(config_dir / SETTINGS_FILE);
    // The capture by reference is sound because prepare_startup_settings calls the function before
    // this function returns.
    sources.server_url_file = [&config_dir] { return read_utf8_file(config_dir / SERVER_URL_FILE); };
    sources.app_url_env = [] { return read_utf8_env(APP_URL_VARIABLE); };
    return prepare_startup_settings(sources);
}

}  // namespace vorn::shell
