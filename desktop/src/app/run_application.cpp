#include "app/run_application.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "context/app_context.h"
#include "context/own_origin.h"
#include "framework/application.h"
#include "net/package_folders.h"
#include "net/pending.h"
#include "shell/app_menu.h"
#include "shell/attention_state.h"
#include "shell/commands.h"
#include "shell/config_dir.h"
#include "shell/program_links.h"
#include "shell/setup.h"

namespace vorn::app {

namespace {

// How long the end waits for a download to let go of its file where an
// open file cannot be removed (Windows).
constexpr std::chrono::seconds PACKAGE_REMOVAL_PATIENCE{2};

int build_failure(const std::string& description) {
    std::fprintf(stderr, "Erreur pendant l’exécution de l’application VORN dédiée: %s\n", description.c_str());
    return EXIT_FAILURE;
}

}  // namespace

int run_application(int argc, char** argv) {
    fw::AppConfig config;
    config.single_instance = fw::SingleInstanceFacility{shell::handle_second_instance};
    config.links = fw::LinkFacility{};
    config.notifications = fw::NotificationFacility{};
    config.updates = fw::UpdateFacility{};
    config.states.push_back([](fw::App& app) { app.manage(std::make_shared<shell::Attention>()); });
    config.states.push_back([](fw::App& app) { app.manage(std::make_shared<net::Pending>()); });
    config.build_menu = shell::build_app_menu;
    config.menu_event = shell::handle_menu_event;
    config.commands = shell::dispatch_command;
    config.setup = shell::setup_application;

    // The context, fixed for the whole run; the serving below reads it.
    static const context::AppContext app_context = context::build_app_context();

    config.identifier = app_context.identifier;
    config.product_name = app_context.product_name;
    config.version = app_context.version;
    config.links->schemes = app_context.links.schemes;
    config.notifications->app_name = app_context.product_name;
    // The program's icon and launcher entry are both installed under its identifier.
    config.notifications->icon = app_context.identifier;
    config.notifications->desktop_entry = app_context.identifier;
    config.updates->endpoints = app_context.updates.endpoints;
    config.updates->public_key = app_context.updates.public_key;
    config.window_icon_png = app_context.window_icon_png;
    config.serve_own_origin = [](std::string_view path) {
        core::Result<context::OwnOriginResponse> served =
            context::serve_own_origin(*app_context.assets, app_context.content_security_policy, path);
        if (!served) return core::Result<fw::OwnOriginResponse>(core::fail(served.error()));
        return core::Result<fw::OwnOriginResponse>(
            fw::OwnOriginResponse{.content_type = std::move(served->content_type),
                                  .body = std::move(served->body),
                                  .content_security_policy = std::move(served->content_security_policy)});
    };
    core::Result<std::filesystem::path> data_home = shell::user_data_home();
    if (!data_home) return build_failure(data_home.error());
    config.web_data_dir = *data_home / app_context.identifier;

    const fw::RunOutcome outcome = fw::run(std::move(config), argc, argv);
    // Nothing of an update installation stays behind the program: a package
    // still downloading goes with its folder.
    net::PackageFolders::of_program().end(PACKAGE_REMOVAL_PATIENCE);
    if (outcome.kind == fw::RunOutcome::Kind::BuildFailed) return build_failure(outcome.description);
    // The event loop has run. Worker tasks (a probe, an update download, one
    // a failed setup started) may still be running and hold the application:
    // the process ends here, without running the destructors of static
    // objects under their feet. A setup failure is already reported.
    const int status = outcome.kind == fw::RunOutcome::Kind::SetupFailed ? EXIT_FAILURE : outcome.exit_status;
    std::fflush(nullptr);
    std::_Exit(status);
}

}  // namespace vorn::app
