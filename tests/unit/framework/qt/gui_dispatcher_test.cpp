// Carrying work to the GUI thread, and releasing waiting callers when the
// application stops.

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>

#include "framework/qt/gui_dispatcher.h"
#include "qt_test_app.h"

namespace vorn::test {
namespace {

using fw::qt::GuiDispatcher;

TEST(GuiDispatcherTest, CallFromAWorkerRunsOnTheGuiThread) {
    qt_app();
    GuiDispatcher gui;
    const std::thread::id gui_thread = std::this_thread::get_id();
    // The outer optional is set once call returns. The inner one being empty would mean the call
    // was refused.
    std::optional<std::optional<int>> answer;
    std::atomic<bool> ran_on_gui{false};
    std::thread worker([&] {
        answer = gui.call([&] {
            ran_on_gui = std::this_thread::get_id() == gui_thread;
            return 42;
        });
    });
    // The worker blocks inside call until this thread pumps events and the queued function runs,
    // so joining before pumping would never return.
    EXPECT_TRUE(run_events_until([&] { return answer.has_value(); }));
    worker.join();
    EXPECT_EQ(*answer, std::optional<int>(42));
    EXPECT_TRUE(ran_on_gui);
    gui.stop();
}

TEST(GuiDispatcherTest, CallOnTheGuiThreadRunsAtOnce) {
    qt_app();
    GuiDispatcher gui;
    // On the GUI thread the function runs inside call itself, with no event loop needed.
    EXPECT_EQ(gui.call([] { return std::string("tout de suite"); }), std::optional<std::string>("tout de suite"));
    gui.stop();
}

TEST(GuiDispatcherTest, StoppingReleasesWaitingCallersAndRefusesNewOnes) {
    qt_app();
    GuiDispatcher gui;
    std::atomic<bool> ran{false};
    std::optional<std::optional<int>> waiting;
    std::thread worker([&] {
        waiting = gui.call([&] {
            ran = true;
            return 1;
        });
    });
    // The call is queued but the event loop never runs it: stop() drops it
    // and the worker wakes.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    gui.stop();
    worker.join();
    EXPECT_FALSE(ran);
    ASSERT_TRUE(waiting.has_value());
    // call returned, so the worker was released, but with no value because the function was
    // dropped.
    EXPECT_FALSE(waiting->has_value());

    // It starts with a value so the test shows that call cleared it.
    std::optional<int> refused = std::make_optional(0);
    std::thread late([&] { refused = gui.call([] { return 2; }); });
    late.join();
    EXPECT_FALSE(refused.has_value());
    EXPECT_FALSE(gui.call([] { return 3; }).has_value());  // on the GUI thread too
}

TEST(GuiDispatcherTest, PostedWorkRunsLaterInOrder) {
    qt_app();
    GuiDispatcher gui;
    std::vector<int> order;
    gui.post([&] { order.push_back(1); });
    std::thread worker([&] { gui.post([&] { order.push_back(2); }); });
    worker.join();
    // Posted work never runs inside post, not even from the GUI thread.
    EXPECT_TRUE(order.empty());
    EXPECT_TRUE(run_events_until([&] { return order.size() == 2; }));
    // The worker was joined before pumping, so its post came second and runs second.
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
    gui.stop();
    gui.post([&] { order.push_back(3); });
    // Events are pumped for 50 ms so that work posted after stop would have had the chance to run.
    run_events_until([] { return false; }, std::chrono::milliseconds(50));
    EXPECT_EQ(order.size(), 2u);
}

TEST(GuiDispatcherTest, PostedWorkThatThrowsStaysWithItself) {
    qt_app();
    GuiDispatcher gui;
    std::vector<int> order;
    gui.post([] { throw std::runtime_error("panne"); });
    gui.post([] { throw 1; });
    gui.post([&] { order.push_back(1); });
    // Work posted after two throwing items still runs, so neither exception stops the queue.
    EXPECT_TRUE(run_events_until([&] { return order.size() == 1; }));
    gui.stop();
}

}  // namespace
}  // namespace vorn::test
