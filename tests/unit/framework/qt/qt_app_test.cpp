// The Qt application handle without windows: what its hooks let out into
// Qt's event delivery, and how a page's call is settled.

#include <gtest/gtest.h>

#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>

#include "framework/qt/qt_app.h"
#include "framework/qt/qt_window.h"
#include "qt_test_app.h"

namespace vorn::test {
namespace {

using fw::qt::QtApp;
using fw::qt::QtWindow;

struct SetupCase {
    const char* what;
    std::function<core::Status(fw::App&)> setup;
    std::string expected_error;
};

TEST(QtAppTest, ASetupThatThrowsFailsTheSetupInsteadOfEndingTheProcess) {
    qt_app();
    const SetupCase cases[] = {
        {"std::exception", [](fw::App&) -> core::Status { throw std::runtime_error("dossier absent"); }, "dossier absent"},
        {"anything else", [](fw::App&) -> core::Status { throw 7; }, "erreur inattendue"},
        {"a failure", [](fw::App&) -> core::Status { return core::fail("non"); }, "non"},
    };
    for (const SetupCase& c : cases) {
        SCOPED_TRACE(c.what);
        fw::AppConfig config;
        config.setup = c.setup;
        QtApp app(config, {"vorn-agenda"});
        core::Status status = core::ok();
        EXPECT_NO_THROW(status = app.run_setup());
        ASSERT_FALSE(status.ok());
        EXPECT_EQ(status.error(), c.expected_error);
        app.shut_down();
    }
}

TEST(QtAppTest, AThreadOfItsOwnRunsItsBodyAndSurvivesAThrow) {
    qt_app();
    QtApp app(fw::AppConfig{}, {"vorn-agenda"});
    std::promise<std::thread::id> ran;
    std::future<std::thread::id> ran_on = ran.get_future();
    ASSERT_TRUE(app.start_thread([] { throw std::runtime_error("fin"); }));
    ASSERT_TRUE(app.start_thread([&ran] { ran.set_value(std::this_thread::get_id()); }));
    EXPECT_NE(ran_on.get(), std::this_thread::get_id());
    app.shut_down();
}

TEST(QtAppTest, APageCallIsSettledWhateverTheHandlerThrows) {
    qt_app();
    std::shared_ptr<fw::CommandCall> seen;
    fw::AppConfig config;
    config.commands = [&seen](fw::App&, const std::shared_ptr<fw::CommandCall>& call) -> bool {
        seen = call;
        if (call->name() == "lance") throw 1;
        if (call->name() == "casse") throw std::logic_error("cassé");
        return false;
    };
    QtApp app(config, {"vorn-agenda"});
    auto window = std::make_shared<QtWindow>("settings", app);
    for (const char* name : {"lance", "casse", "inconnue"}) {
        SCOPED_TRACE(name);
        seen.reset();
        EXPECT_NO_THROW(app.dispatch_command(window, "id-1", name, "{\"a\":1}"));
        ASSERT_NE(seen, nullptr);
        EXPECT_TRUE(seen->answered());
        EXPECT_EQ(seen->args(), nlohmann::json({{"a", 1}}));
        EXPECT_EQ(seen->window(), window);
    }
    // Arguments that are not JSON, or not an object, never reach the handler.
    for (const char* args : {"{non", "[1]", "null"}) {
        SCOPED_TRACE(args);
        seen.reset();
        EXPECT_NO_THROW(app.dispatch_command(window, "id-2", "inconnue", args));
        EXPECT_EQ(seen, nullptr);
    }
    app.shut_down();
}

TEST(QtAppTest, WorkersAskingAfterTheEndAreAnsweredWithoutTouchingQt) {
    qt_app();
    QtApp app(fw::AppConfig{}, {"vorn-agenda"});
    fw::NotificationFacility notifications;
    notifications.app_name = "VORN Agenda";
    app.start_notifications(notifications);
    app.shut_down();
    std::optional<core::Status> notified;
    std::optional<core::Result<std::shared_ptr<fw::Window>>> created;
    fw::WindowSpec main_spec;
    main_spec.label = "main";
    main_spec.url = "https://example.test/";
    std::thread worker([&] {
        notified.emplace(app.notify("Titre", "Corps"));
        created.emplace(app.create_window(main_spec));
    });
    worker.join();
    ASSERT_TRUE(notified && created);
    EXPECT_EQ(notified->error(), "Application arrêtée.");
    EXPECT_EQ(created->error(), "Application arrêtée.");
    EXPECT_EQ(QtWindow("main", app).show().error(), "Application arrêtée.");
}

}  // namespace
}  // namespace vorn::test
