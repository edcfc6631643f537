#pragma once
// A recording implementation of the framework interfaces for unit tests:
// no display, tasks queued until the test runs them, every window operation
// recorded and each one able to fail on demand.

#include <deque>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "framework/app.h"
#include "framework/command.h"

namespace vorn::test {

// The user of a page, as the navigation hook's hand-overs see it: each action
// lets one hand-over run, at once; without one a hand-over is dropped.
struct FakeUser {
    int actions = 0;  // actions not used yet
    int dropped = 0;  // hand-overs dropped for want of an action

    fw::OncePerUserAction once() {
        return [this](std::function<void()> hand_over) {
            if (actions == 0) {
                ++dropped;
                return;
            }
            --actions;
            hand_over();
        };
    }
};

class FakeWindow : public fw::Window {
public:
    explicit FakeWindow(fw::WindowSpec built_with) : window_spec(std::move(built_with)) {
        auto parsed = core::Url::parse(this->window_spec.url);
        if (parsed) url = *parsed;
        visible = this->window_spec.visible;
        maximized = this->window_spec.maximized;
    }

    // What the window was built with, and its state as the tests see it.
    fw::WindowSpec window_spec;
    std::optional<core::Url> url;
    bool visible = true;
    bool minimized = false;
    bool focused = false;
    bool maximized = false;
    double scale = 1.0;
    fw::PhysicalSize size{1440, 920};
    std::optional<double> zoom;
    std::string title;
    std::vector<std::string> scripts;     // eval calls, in order
    std::vector<std::string> operations;  // operation names, in order
    std::vector<std::optional<fw::AttentionKind>> attention;
    std::vector<std::optional<std::int64_t>> badges;
    std::function<void(fw::CloseRequest&)> close_handler;
    // Operation names that answer a failure with "échec <name>".
    std::set<std::string> failing;

    std::string label() const override { return window_spec.label; }

    fw::Status unminimize() override { return op("unminimize", [&] { minimized = false; }); }
    fw::Status show() override { return op("show", [&] { visible = true; }); }
    fw::Status hide() override { return op("hide", [&] { visible = false; }); }
    fw::Status set_focus() override { return op("set_focus", [&] { focused = true; }); }
    fw::Result<bool> is_focused() override { return query("is_focused", focused); }
    fw::Result<bool> is_visible() override { return query("is_visible", visible); }
    fw::Result<bool> is_maximized() override { return query("is_maximized", maximized); }
    fw::Result<double> scale_factor() override { return query("scale_factor", scale); }
    fw::Result<fw::PhysicalSize> inner_size() override { return query("inner_size", size); }
    fw::Status set_title(const std::string& text) override { return op("set_title", [&] { title = text; }); }
    fw::Status set_zoom(double factor) override { return op("set_zoom", [&] { zoom = factor; }); }
    fw::Status navigate(const core::Url& target) override { return op("navigate", [&] { url = target; }); }
    fw::Result<core::Url> current_url() override {
        operations.push_back("current_url");
        if (failing.count("current_url") || !url) return core::fail("échec current_url");
        return *url;
    }
    fw::Status eval(const std::string& script) override { return op("eval", [&] { scripts.push_back(script); }); }
    fw::Status request_attention(std::optional<fw::AttentionKind> kind) override {
        return op("request_attention", [&] { attention.push_back(kind); });
    }
    fw::Status set_badge(std::optional<std::int64_t> count) override {
        return op("set_badge", [&] { badges.push_back(count); });
    }
    fw::Status on_close_requested(std::function<void(fw::CloseRequest&)> handler) override {
        return op("on_close_requested", [&] { close_handler = std::move(handler); });
    }

    // Test helpers: what the web view would do.
    bool request_close() {
        fw::CloseRequest request;
        if (close_handler) close_handler(request);
        return !request.prevented;
    }
    bool navigation_allowed(std::string_view address) {
        auto target = core::Url::parse(address);
        if (!target || !window_spec.hooks.navigation) return true;
        return window_spec.hooks.navigation(*target, user.once());
    }
    // The page asks for a new window.
    void new_window_requested(std::string_view address) {
        auto target = core::Url::parse(address);
        if (target && window_spec.hooks.new_window) window_spec.hooks.new_window(*target, user.once());
    }
    // The page's user, for the navigations and new windows the tests make.
    FakeUser user;

private:
    template <class F>
    fw::Status op(const std::string& name, F&& effect) {
        operations.push_back(name);
        if (failing.count(name)) return core::fail("échec " + name);
        effect();
        return core::ok();
    }
    template <class T>
    fw::Result<T> query(const std::string& name, const T& value) {
        operations.push_back(name);
        if (failing.count(name)) return core::fail("échec " + name);
        return value;
    }
};

class FakeApp : public fw::App {
public:
    std::map<std::string, std::shared_ptr<FakeWindow>> open;  // by label
    std::vector<std::string> created;                          // labels, in creation order
    std::deque<std::function<void()>> tasks;
    // Bodies given to start_thread, not run: the test runs them.
    std::vector<std::function<void()>> threads;
    bool thread_start_fails = false;
    std::vector<std::string> opened_with_system;
    int microphone_settings_opened = 0;
    std::vector<std::pair<std::string, std::string>> notifications;
    // The Downloads folder; none: the question fails.
    std::optional<std::filesystem::path> downloads_folder;
    std::vector<std::string> links_at_launch;
    bool launch_links_fail = false;
    std::function<void(const std::string&)> link_listener;
    bool quit_called = false;
    // Labels whose creation fails with "création impossible".
    std::set<std::string> failing_creations;

    fw::Result<std::shared_ptr<fw::Window>> create_window(fw::WindowSpec window_spec) override {
        if (failing_creations.count(window_spec.label) || open.count(window_spec.label)) {
            return core::fail("création impossible");
        }
        auto made = std::make_shared<FakeWindow>(std::move(window_spec));
        open[made->label()] = made;
        created.push_back(made->label());
        return std::shared_ptr<fw::Window>(made);
    }
    std::shared_ptr<fw::Window> window(std::string_view label) override { return fake(label); }
    std::vector<std::shared_ptr<fw::Window>> windows() override {
        std::vector<std::shared_ptr<fw::Window>> all;
        for (auto& [label, made] : open) all.push_back(made);
        return all;
    }
    void spawn(std::function<void()> task) override { tasks.push_back(std::move(task)); }
    fw::Status start_thread(std::function<void()> body) override {
        if (thread_start_fails) return core::fail("ressource temporairement indisponible");
        threads.push_back(std::move(body));
        return core::ok();
    }
    void quit() override { quit_called = true; }
    void open_with_system(const std::string& address) override { opened_with_system.push_back(address); }
    void open_microphone_settings() override { ++microphone_settings_opened; }
    fw::Status notify(const std::string& title, const std::string& body) override {
        notifications.emplace_back(title, body);
        return core::ok();
    }
    fw::Result<std::filesystem::path> downloads_dir() override {
        if (!downloads_folder) return core::fail("dossier introuvable");
        return *downloads_folder;
    }
    fw::Result<std::vector<std::string>> launch_links() override {
        if (launch_links_fail) return core::fail("liens indisponibles");
        return links_at_launch;
    }
    void on_new_link(std::function<void(const std::string&)> listener) override { link_listener = std::move(listener); }

    std::shared_ptr<FakeWindow> fake(std::string_view label) {
        auto it = open.find(std::string(label));
        return it == open.end() ? nullptr : it->second;
    }
    // Closes a window as the user would: its handler runs and may prevent it.
    bool close(std::string_view label) {
        auto made = fake(label);
        if (!made || !made->request_close()) return false;
        open.erase(std::string(label));
        return true;
    }
    void run_tasks() {
        while (!tasks.empty()) {
            auto task = std::move(tasks.front());
            tasks.pop_front();
            task();
        }
    }
};

// A command call whose answer the test reads back.
struct RecordedCall {
    std::shared_ptr<fw::CommandCall> call;
    std::shared_ptr<std::optional<std::pair<bool, std::string>>> answer =
        std::make_shared<std::optional<std::pair<bool, std::string>>>();
    std::shared_ptr<int> answers = std::make_shared<int>(0);

    RecordedCall(std::string name, nlohmann::json args, std::shared_ptr<fw::Window> window) {
        auto slot = answer;
        auto count = answers;
        call = std::make_shared<fw::CommandCall>(std::move(name), std::move(args), std::move(window),
                                                 [slot, count](bool ok, const std::string& payload) {
                                                     *slot = std::make_pair(ok, payload);
                                                     ++*count;
                                                 });
    }
    bool ok() const { return answer->has_value() && (*answer)->first; }
    const std::string& payload() const { return (*answer)->second; }
};

}  // namespace vorn::test
