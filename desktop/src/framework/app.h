#pragma once
// The application handle: windows by label, a worker pool, shared state by
// type and the platform facilities the shell uses. It lives for the whole run.

#include <any>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "core/result.h"
#include "framework/window.h"

namespace vorn::fw {

class App {
public:
    virtual ~App() = default;

    // Builds a window; callable from any thread (creation happens on the GUI
    // thread). Fails with the window layer's text, e.g. when the label exists.
    virtual Result<std::shared_ptr<Window>> create_window(WindowSpec window_spec) = 0;
    virtual std::shared_ptr<Window> window(std::string_view label) = 0;
    virtual std::vector<std::shared_ptr<Window>> windows() = 0;

    // Runs a task on the worker pool, without waiting for it.
    virtual void spawn(std::function<void()> task) = 0;
    // Runs `body` on a thread of its own (no name, default stack size),
    // never joined. Fails when the system cannot start a thread.
    virtual Status start_thread(std::function<void()> body) = 0;
    // Ends the event loop.
    virtual void quit() = 0;

    // Platform facilities.
    // Hands an address to the system's default handler; not waited for.
    virtual void open_with_system(const std::string& address) = 0;
    // Opens the system's microphone privacy settings, where the system has them.
    virtual void open_microphone_settings() = 0;
    virtual Status notify(const std::string& title, const std::string& body) = 0;
    // The user's Downloads folder (the system's known folder for downloads).
    virtual Result<std::filesystem::path> downloads_dir() = 0;
    // Links of the program's scheme that this launch was started with.
    virtual Result<std::vector<std::string>> launch_links() = 0;
    // New-link events of the link facility: a JSON array of addresses.
    virtual void on_new_link(std::function<void(const std::string& payload)> listener) = 0;

    // Shared state, one value per type, registered once.
    template <class T>
    void manage(std::shared_ptr<T> value) {
        std::lock_guard lock(state_mutex_);
        states_.try_emplace(std::type_index(typeid(T)), std::move(value));
    }
    template <class T>
    std::shared_ptr<T> state() const {
        std::lock_guard lock(state_mutex_);
        auto it = states_.find(std::type_index(typeid(T)));
        if (it == states_.end()) return nullptr;
        return std::any_cast<std::shared_ptr<T>>(it->second);
    }

private:
    mutable std::mutex state_mutex_;
    std::map<std::type_index, std::any> states_;
};

}  // namespace vorn::fw
