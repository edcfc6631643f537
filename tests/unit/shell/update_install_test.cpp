// The installation of the shell: Pending taken out, the progress and
// failure banners, and the installation route of both kinds of window.

#include "shell/update_install.h"

#include <gtest/gtest.h>

#include "shell/navigation.h"
#include "shell/setup.h"
#include "shell/update_check.h"
#include "update_fixture.h"

namespace vorn::test {
namespace {

using shell::install_update;
using shell::start_install;

const Banner PROGRESS{"Mise à jour de VORN Agenda",
                      "Téléchargement et vérification en cours… L'application redémarrera toute seule.", std::nullopt};

// Builds the exact second banner of a failed install by wrapping the description in a fixed prefix
// and suffix. For example, "Access is denied." becomes "La mise à jour n'a pas pu être installée :
// Access is denied.\nL'application actuelle reste en place.".
Banner failure_banner(const std::string& description) {
    return {"VORN Agenda", "La mise à jour n'a pas pu être installée : " + description + "\nL'application actuelle reste en place.",
            std::nullopt};
}

class UpdateInstallTest : public UpdateFixture {
protected:
    // A check that finds the published update, its banner cleared.
    void find_update() {
        // The check only queues a task, so run_tasks must run before Pending can be tested.
        // Clearing the scripts afterwards leaves banners() with only what the install shows.
        shell::start_update_check(app, false);
        app.run_tasks();
        ASSERT_FALSE(pending->empty());
        local->scripts.clear();
    }

    // 2002 bytes. The format check accepts this leading signature, while the zip case below, which
    // starts differently, is refused with "invalid updater binary format".
    const std::string package = std::string("MZ") + std::string(2000, '\x90');
};

TEST_F(UpdateInstallTest, DownloadsVerifiesReportsTheRefusedStartAndRemovesThePackage) {
    publish("/setup.exe", package, release);
    find_update();
    start_install(app);
    // start_install downloads nothing by itself: it queues exactly one task, and the work happens
    // in run_tasks.
    ASSERT_EQ(app.tasks.size(), 1u);
    app.run_tasks();

    EXPECT_TRUE(pending->empty());
    EXPECT_EQ(banners(*local),
              (std::vector<Banner>{PROGRESS, failure_banner("starting an installer is not supported on this system")}));
    EXPECT_EQ(requests_of("/setup.exe"), 1u);
    // The temporary folder ends up empty, so a package whose installer could not start is deleted
    // after the attempt.
    EXPECT_TRUE(std::filesystem::is_empty(temp.path()));
    EXPECT_FALSE(app.quit_called);
}

TEST_F(UpdateInstallTest, AStartedInstallerEndsTheApplicationThroughItsNormalExit) {
    struct Case {
        const char* name;
        core::Status start_answer;
        std::vector<Banner> banners;
        bool quit;
        bool package_kept;
    };
    // A started installer keeps its package on disk and quits the application. A failed start
    // deletes the package, keeps the application running and adds the failure banner.
    const Case cases[] = {
        {"the installer started", core::ok(), {PROGRESS}, true, true},
        {"the start failed", core::fail("Access is denied."), {PROGRESS, failure_banner("Access is denied.")}, false,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        app.quit_called = false;
        publish("/setup.exe", package, release);
        find_update();
        std::vector<std::string> programs;
        bool quit_before_start = false;
        install_update(app, [&](const net::InstallerCommand& command) {
            programs.push_back(command.program);
            // Records quit_called at the moment of the start, so the test can prove quit comes
            // only after the installer was launched.
            quit_before_start = app.quit_called;
            return c.start_answer;
        });
        ASSERT_EQ(programs.size(), 1u);
        // The clean-up comes after the start, never before it.
        EXPECT_FALSE(quit_before_start);
        EXPECT_EQ(app.quit_called, c.quit);
        EXPECT_EQ(banners(*local), c.banners);
        // programs[0] is the downloaded package's path, so its existence shows whether the
        // clean-up ran.
        EXPECT_EQ(std::filesystem::exists(programs[0]), c.package_kept);
        if (c.package_kept) {
            EXPECT_EQ(read_bytes(programs[0]), package);
        }
        EXPECT_TRUE(pending->empty());
    }
}

TEST_F(UpdateInstallTest, ASecondRequestDoesNothing) {
    publish("/setup.exe", package, release);
    find_update();
    // Both presses come before any task runs, yet only one download follows.
    start_install(app);
    start_install(app);
    app.run_tasks();
    EXPECT_EQ(requests_of("/setup.exe"), 1u);
    // Two banners means one progress banner and one failure banner from a single attempt.
    EXPECT_EQ(banners(*local).size(), 2u);
    // A press after the failure finds nothing either: trying again takes a new check.
    start_install(app);
    app.run_tasks();
    EXPECT_EQ(banners(*local).size(), 2u);
    EXPECT_EQ(requests_of("/setup.exe"), 1u);
}

TEST_F(UpdateInstallTest, NothingPendingNothingShown) {
    // With Pending empty, install_update shows no banner and sends no request.
    install_update(app);
    EXPECT_TRUE(local->scripts.empty());
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(UpdateInstallTest, FailuresLeavePendingEmptyAndWriteNothing) {
    // A second signing key, different from the release key the check trusts.
    MinisignKey other(scratch.path(), "other");
    struct Case {
        const char* name;
        std::function<void()> arrange;
        const char* description_start;
    };
    const Case cases[] = {
        {"another key", [&] { publish("/setup.exe", package, other); }, "the package was signed with another key"},
        {"a download answered 404",
         [&] {
             publish("/setup.exe", package, release);
             // The update is published, then /setup.exe is answered with 404, so the check
             // succeeds but the download fails.
             serve("/setup.exe", http_response(404, "Missing", ""));
         },
         "Download request failed with status: 404 Not Found"},
        {"a zip archive", [&] { publish("/setup.zip", std::string("PK\x03\x04", 4) + "zip", release); },
         "invalid updater binary format"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.arrange();
        find_update();
        install_update(app);
        EXPECT_TRUE(pending->empty());
        const std::vector<Banner> shown = banners(*local);
        ASSERT_EQ(shown.size(), 2u);
        EXPECT_EQ(shown[0], PROGRESS);
        const std::string prefix = "La mise à jour n'a pas pu être installée : " + std::string(c.description_start);
        // rfind(prefix, 0) == 0 is a starts-with test, because the descriptions may carry more
        // text after description_start.
        EXPECT_EQ(shown[1].text.rfind(prefix, 0), 0u) << shown[1].text;
        EXPECT_TRUE(shown[1].text.ends_with("\nL'application actuelle reste en place.")) << shown[1].text;
        EXPECT_FALSE(shown[1].accept);
    }
    // None of the three failures wrote anything.
    EXPECT_TRUE(written().empty());
}

TEST_F(UpdateInstallTest, StartedFromThePlatformWindowAsFromTheLocalWindow) {
    publish("/setup.exe", package, release);
    find_update();
    const core::Url route = *core::Url::parse(server.origin() + "/__vorn_update__/install");
    FakeUser user;
    // Both windows refuse to navigate to the install route (false), but each still queues an
    // install task. The FakeUser has no actions, so any hand-over is dropped.
    EXPECT_FALSE(shell::handle_platform_navigation(app, route.origin(), route, user.once()));
    EXPECT_FALSE(shell::guard_settings_navigation(app, *core::Url::parse("vorn://localhost/__vorn_update__/install")));
    ASSERT_EQ(app.tasks.size(), 2u);
    app.run_tasks();
    // One installation: the second found Pending empty.
    EXPECT_EQ(requests_of("/setup.exe"), 1u);
    EXPECT_EQ(banners(*local).size(), 2u);
}

}  // namespace
}  // namespace vorn::test
