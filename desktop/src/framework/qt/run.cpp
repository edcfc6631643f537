// fw::run on Qt: the single-instance claim, the QApplication, the
// facilities in their order, the setup hook when the event loop starts, and
// the teardown.

#include <cstdio>
#include <filesystem>
#include <memory>

#include <QApplication>
#include <QTimer>

#include "core/utf8_path.h"
#include "framework/application.h"
#include "framework/qt/display_check.h"
#include "framework/qt/key_repeats.h"
#include "framework/qt/menu_bar.h"
#include "framework/qt/own_scheme.h"
#include "framework/qt/page_bridge.h"
#include "framework/qt/qt_app.h"
#include "framework/qt/rendering.h"
#include "framework/qt/single_instance.h"
#include "framework/qt/termination.h"

namespace vorn::fw {

namespace {

RunOutcome build_failed(std::string description) {
    return RunOutcome{RunOutcome::Kind::BuildFailed, 1, std::move(description)};
}

std::string working_directory() {
    std::error_code error;
    std::filesystem::path cwd = std::filesystem::current_path(error);
    return error ? std::string() : core::path_to_utf8(cwd);
}

}  // namespace

RunOutcome run(AppConfig config, int argc, char** argv) {
    std::vector<std::string> args(argv, argv + argc);

    // The claim comes first: a later launch hands over and ends before the
    // GUI application and the display connection exist, so it ends at once
    // and needs no display.
    std::unique_ptr<qt::SingleInstance> instance;
    if (config.single_instance) {
        Result<std::filesystem::path> dir = qt::SingleInstance::runtime_dir(config.identifier);
        if (!dir) return build_failed(dir.error());
        Result<qt::SingleInstance::Claim> claim =
            qt::SingleInstance::claim(*dir, config.identifier, SecondLaunch{args, working_directory()});
        if (!claim) return build_failed(claim.error());
        if (!claim->instance) return RunOutcome{RunOutcome::Kind::Exited, 0, {}};
        instance = std::move(claim->instance);
    }

    qt::DisplayProbe display = qt::probe_display();
    if (display.failure) return build_failed(*display.failure);

    qt::register_own_scheme();
    qt::set_up_rendering();
    // The identifier as the application's name: the window class matches the
    // desktop entry, and what the web engine writes before the profile's own
    // paths are set lands in the application's data folder. No display name:
    // Qt would append it to every window title.
    QApplication::setApplicationName(QString::fromStdString(config.identifier));
    QApplication::setApplicationVersion(QString::fromStdString(config.version));
    QGuiApplication::setDesktopFileName(QString::fromStdString(config.identifier));
    // Qt and the web engine read options from the command line; the launch
    // arguments (links handed over by the desktop) must never become options,
    // so Qt sees the program name alone.
    int qt_argc = 1;
    char* qt_argv[] = {argv[0], nullptr};
    QApplication application(qt_argc, qt_argv);
    display.release();
    application.setQuitOnLastWindowClosed(false);
    qt::KeyRepeats key_repeats;
    application.installEventFilter(&key_repeats);

    if (qt::page_api_script().isEmpty()) return build_failed("script du canal web de Qt (qwebchannel.js) introuvable");

    // The handle outlives the run: worker tasks may still hold it.
    auto* app = new qt::QtApp(config, args);
    for (const auto& register_state : config.states) register_state(*app);

    Menu menu;
    if (config.build_menu) {
        Result<Menu> built = config.build_menu(*app);
        if (!built) return build_failed(built.error());
        menu = std::move(*built);
    }
    if (Status checked = qt::check_menu(menu); !checked) return build_failed(checked.error());
    app->set_menu(std::move(menu));

    if (config.links) app->start_links(*config.links);
    if (config.notifications) app->start_notifications(*config.notifications);
    if (config.updates) {
        auto updates = std::make_shared<UpdateFacility>(*config.updates);
        updates->program_args.assign(args.begin() + (args.empty() ? 0 : 1), args.end());
        app->manage(std::move(updates));
    }

    if (Status profile = app->start_web_profile(config.web_data_dir); !profile) return build_failed(profile.error());

    qt::TerminationSignals termination(&application);
    std::optional<std::string> setup_failure;
    std::optional<std::string> serve_failure;
    QTimer::singleShot(0, &application, [app, &instance, &setup_failure, &serve_failure] {
        Status setup = app->run_setup();
        if (!setup) {
            setup_failure = setup.error();
            QCoreApplication::exit(1);
            return;
        }
        // Later launches, waiting since the claim, reach a set-up application.
        if (!instance) return;
        Status serving = instance->serve(
            [app](SecondLaunch launch) { app->second_launch(std::move(launch.args), std::move(launch.cwd)); });
        if (!serving) {
            serve_failure = serving.error();
            QCoreApplication::exit(1);
        }
    });
    const int status = QApplication::exec();

    app->shut_down();
    instance.reset();
    if (setup_failure) {
        std::fprintf(stderr, "La préparation de l’application a échoué : %s\n", setup_failure->c_str());
        return RunOutcome{RunOutcome::Kind::SetupFailed, 1, *setup_failure};
    }
    if (serve_failure) return build_failed(*serve_failure);
    return RunOutcome{RunOutcome::Kind::Exited, status, {}};
}

}  // namespace vorn::fw
