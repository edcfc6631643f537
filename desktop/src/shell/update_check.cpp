/*
 * Runs the update check, either automatically after a delay or on demand. delayed_update_check
 * sleeps, then start_update_check spawns check_for_update as a task. The task picks the endpoint
 * from the built-in open server, or from the active server in a settings snapshot. It then needs
 * both UpdateFacility and Pending from the app state to build and run the checker. A found record
 * is put into Pending before the banner offering it appears, so the installation route can take
 * it. Automatic checks show only a found update; manual checks also report failures and the
 * up-to-date result.
 */
#include "shell/update_check.h"

#include <memory>
#include <optional>
#include <thread>
#include <utility>

#include "context/app_context.h"
#include "core/text.h"
#include "framework/application.h"
#include "net/pending.h"
#include "net/update_check.h"
#include "net/update_endpoint.h"
#include "shell/app_state.h"
#include "shell/server_address.h"
#include "shell/update_banner.h"

namespace vorn::shell {

namespace {

// This text is appended to ERR_CHECK_NOT_STARTED when either the facility or Pending is absent
// from the app state.
constexpr std::string_view ERR_FACILITY_MISSING = "the update facility is not available";

std::string up_to_date_text() { return std::string(context::PRODUCT_NAME) + " est à jour."; }

// How the installation will start the installer: the launch's arguments
// for the relaunched application. The application's exit clean-up (pages
// and web profile closed) is its normal exit, which the installation asks
// for once the installer has started.
net::InstallSettings install_settings(const fw::UpdateFacility& facility) {
    // Only program_args is filled in; the other fields keep their defaults.
    net::InstallSettings settings;
    settings.program_args = facility.program_args;
    return settings;
}

}  // namespace

void delayed_update_check(fw::App& app, std::chrono::milliseconds delay) {
    // The sleep blocks the calling thread, which setup creates just for this wait. The check
    // itself then runs as a spawned task.
    std::this_thread::sleep_for(delay);
    start_update_check(app, false);
}

void start_update_check(fw::App& app, bool manual) {
    fw::App* handle = &app;
    // The task gets a pointer to the app and a copy of `manual`; this function does not wait for
    // the check.
    app.spawn([handle, manual] { check_for_update(*handle, manual); });
}

core::Result<core::Url> update_endpoint_for(std::string_view open_server, const Settings& settings) {
    // A non-blank open server wins. settings.active is consulted only when the trimmed open server
    // is empty.
    const std::string_view trimmed = core::trim_white_space(open_server);
    std::optional<core::Url> server;
    if (trimmed.empty()) {
        // A refusal of the active server counts as no server; its text is not shown.
        if (core::Result<core::Url> active = active_server_url(settings.active)) server = std::move(*active);
    } else {
        server = core::Url::parse(trimmed);
    }
    if (!server || server->scheme() != "https") return core::fail(ERR_NO_UPDATE_SERVER);
    // net::update_endpoint returns text, which is parsed again. A result that does not parse gets
    // the same error.
    std::optional<core::Url> endpoint = core::Url::parse(net::update_endpoint(*server));
    if (!endpoint) return core::fail(ERR_NO_UPDATE_SERVER);
    return *endpoint;
}

std::string found_update_title() { return "Mise à jour de " + std::string(context::PRODUCT_NAME); }

std::string found_update_text(const net::UpdateRecord& record) {
    // Absent notes, or notes that are only white space, add no line. For example, announced "2.1",
    // current "2.0" and notes " fixes " give the versions line, then "fixes", then the
    // reassurance.
    const std::string_view notes = record.notes ? core::trim_white_space(*record.notes) : std::string_view();
    std::string text = "Version " + record.announced_version + " disponible (vous utilisez la " +
                       record.current_version + ").\n";
    if (!notes.empty()) {
        text += notes;
        text += '\n';
    }
    text += "Vos documents et vos réglages sont conservés.";
    return text;
}

void check_for_update(fw::App& app, bool manual) {
    const std::string title(context::PRODUCT_NAME);
    // Report banners have the product name as title and no accept button, and automatic checks
    // show none of them.
    auto report = [&](const std::string& text) {
        if (manual) show_update_banner(app, title, text, std::nullopt);
    };

    // Without a public server built in, the active server is asked.
    std::string open_server(context::OPEN_SERVER);
    Settings settings;
    if (const std::shared_ptr<AppState> state = app.state<AppState>()) {
        open_server = state->open_server;
        // The snapshot is taken only when it will be used, that is when the open server is blank.
        if (core::trim_white_space(open_server).empty()) settings = settings_snapshot(*state);
    }
    core::Result<core::Url> endpoint = update_endpoint_for(open_server, settings);
    if (!endpoint) return report(endpoint.error());

    const std::shared_ptr<fw::UpdateFacility> facility = app.state<fw::UpdateFacility>();
    const std::shared_ptr<net::Pending> pending = app.state<net::Pending>();
    if (!facility || !pending) return report(std::string(ERR_CHECK_NOT_STARTED) + std::string(ERR_FACILITY_MISSING));
    core::Result<net::UpdateChecker> checker = net::make_update_checker(
        *endpoint, context::APP_VERSION, net::UPDATE_CHECK_TIME_LIMIT, install_settings(*facility));
    if (!checker) return report(std::string(ERR_CHECK_NOT_STARTED) + checker.error());

    core::Result<std::optional<net::UpdateRecord>> outcome = net::run_update_check(*checker);
    if (!outcome) return report(std::string(ERR_CHECK_FAILED) + outcome.error());
    // A successful check with no record means there is no newer version.
    if (!*outcome) return report(up_to_date_text());

    // The text is built before the record is moved into Pending, since the move leaves `**outcome`
    // unusable.
    const std::string text = found_update_text(**outcome);
    pending->put(std::move(**outcome));
    // Passing the accept label gives the banner its button to the installation route.
    show_update_banner(app, found_update_title(), text, std::string(UPDATE_ACCEPT_LABEL));
}

}  // namespace vorn::shell
