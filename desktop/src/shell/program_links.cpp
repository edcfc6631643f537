#include "shell/program_links.h"

#include <nlohmann/json.hpp>

#include "context/app_context.h"
#include "core/text.h"
#include "core/url.h"
#include "shell/navigation.h"
#include "shell/platform_windows.h"

namespace vorn::shell {

namespace {

constexpr std::string_view LINK_HOST = "open";
constexpr std::string_view PATH_KEY = "path";
// Any special URL will do: only the path that a page address gets from the
// link is looked at.
constexpr std::string_view RESOLUTION_BASE = "https://server.invalid/";

// A path that a link may open: an app path other than the bare "/".
bool is_link_page(std::string_view path) { return path != "/" && is_app_path(path); }

// The first "path" value of the query, decoded; later pairs are never read.
std::optional<std::string> first_path_value(std::string_view query) {
    for (auto& [name, value] : core::parse_form_urlencoded(query)) {
        if (name == PATH_KEY) return std::move(value);
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::string> deep_link_path(std::string_view link) {
    const std::optional<core::Url> url = core::Url::parse(link);
    if (!url || url->scheme() != context::LINK_SCHEME) return std::nullopt;
    if (url->host() != LINK_HOST || !url->query()) return std::nullopt;

    std::optional<std::string> value = first_path_value(*url->query());
    if (!value || value->empty() || value->front() != '/') return std::nullopt;
    if (value->size() > 1 && value->starts_with("//")) return std::nullopt;
    if (value->find('\\') != std::string::npos || core::has_control(*value)) return std::nullopt;

    const std::string_view page = std::string_view(*value).substr(0, value->find_first_of("?#"));
    if (!is_link_page(page)) return std::nullopt;
    // The page the platform window would load: "/agenda/../admin/" starts
    // like an app path but resolves to another one, so the resolved path has
    // to pass as well.
    static const core::Url base = *core::Url::parse(RESOLUTION_BASE);
    const std::optional<core::Url> resolved = core::Url::parse(*value, &base);
    if (!resolved || !is_link_page(resolved->path())) return std::nullopt;
    return value;
}

void open_link(fw::App& app, std::string_view link) {
    const std::optional<std::string> path = deep_link_path(link);
    if (!path || !open_platform_path(app, *path)) show_settings_window(app, false);
}

void handle_second_instance(fw::App& app, std::vector<std::string> args, std::string /*cwd*/) {
    const std::string prefix = std::string(context::LINK_SCHEME) + "://";
    std::vector<std::string> links;
    for (std::size_t i = 1; i < args.size(); ++i) {
        if (args[i].starts_with(prefix)) links.push_back(std::move(args[i]));
    }
    if (links.empty()) {
        if (std::shared_ptr<fw::Window> main = app.window(MAIN_LABEL)) {
            (void)main->unminimize();
            (void)main->show();
            (void)main->set_focus();
        } else {
            show_settings_window(app, false);
        }
        return;
    }
    for (const std::string& link : links) open_link(app, link);
}

void handle_deep_link_event(fw::App& app, const std::string& payload) {
    const nlohmann::json addresses = nlohmann::json::parse(payload, nullptr, false);
    if (addresses.is_discarded() || !addresses.is_array()) return;
    std::vector<std::string> links;
    for (const nlohmann::json& address : addresses) {
        if (!address.is_string()) return;
        const std::optional<core::Url> url = core::Url::parse(address.get_ref<const std::string&>());
        if (!url) return;
        links.push_back(url->href());
    }
    for (const std::string& link : links) open_link(app, link);
}

}  // namespace vorn::shell
