#pragma once
// The application handle of the Qt backend: windows by label, the worker
// pool, the facilities. Every operation may be called from any thread; window
// work is carried to the GUI thread.

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <QIcon>
#include <QPointer>
#include <QWebEngineDownloadRequest>
#include <QWebEngineProfile>

#include "framework/app.h"
#include "framework/application.h"
#include "framework/menu.h"
#include "framework/qt/worker_pool.h"
#include "framework/qt/gui_dispatcher.h"

class QWebEnginePage;

namespace vorn::fw::qt {

class QtWindow;

class QtApp final : public App {
public:
    // Made on the GUI thread, once the QApplication exists. The handle is
    // never destroyed: worker threads may hold it until the process ends.
    QtApp(AppConfig config, std::vector<std::string> launch_args);

    Result<std::shared_ptr<Window>> create_window(WindowSpec window_spec) override;
    std::shared_ptr<Window> window(std::string_view label) override;
    std::vector<std::shared_ptr<Window>> windows() override;
    void spawn(std::function<void()> task) override;
    Status start_thread(std::function<void()> body) override;
    void quit() override;
    void open_with_system(const std::string& address) override;
    void open_microphone_settings() override;
    Status notify(const std::string& title, const std::string& body) override;
    Result<std::filesystem::path> downloads_dir() override;
    Result<std::vector<std::string>> launch_links() override;
    void on_new_link(std::function<void(const std::string& payload)> listener) override;

    // Building (GUI thread).
    void set_menu(Menu menu) { menu_ = std::move(menu); }
    void start_links(const LinkFacility& facility);
    void start_notifications(const NotificationFacility& facility);
    // The web views' profile: persistent storage in `data_dir`, the own
    // scheme, downloads. Fails when the folder cannot be made.
    Status start_web_profile(const std::filesystem::path& data_dir);
    // A second launch reached this instance (GUI thread): the link facility
    // emits its new-link event first, then the facility's callback runs.
    void second_launch(std::vector<std::string> args, std::string cwd);
    // Runs the setup hook; after it, the application ends with its last window.
    Status run_setup();
    // When the event loop has ended: stops the GUI work and destroys the
    // windows and the profile, before the QApplication goes.
    void shut_down();

    // For the windows (GUI thread).
    GuiDispatcher& gui() { return gui_; }
    const Menu& menu() const { return menu_; }
    const AppConfig& config() const { return config_; }
    const QIcon& window_icon() const { return icon_; }
    QWebEngineProfile* profile() const { return profile_; }
    void window_closed(const std::string& label);
    // The application is ending: Quit was chosen or a termination signal came.
    bool stopping() const;
    void dispatch_command(const std::shared_ptr<QtWindow>& window, const std::string& id, const std::string& command,
                          const std::string& args_json);
    void menu_item_chosen(const std::string& id);
    void hide_other_windows(const std::string& label);

private:
    Result<std::shared_ptr<Window>> create_window_here(WindowSpec window_spec);
    void download_requested(QWebEngineDownloadRequest* download);
    void download_state_changed(quint32 id, QWebEngineDownloadRequest::DownloadState state);
    std::shared_ptr<QtWindow> window_of_page(const QWebEnginePage* page);
    void emit_new_link(const std::string& payload);
    void quit_when_no_window();

    const AppConfig config_;
    const std::vector<std::string> launch_args_;
    GuiDispatcher gui_;
    WorkerPool pool_;
    Menu menu_;
    QIcon icon_;
    QPointer<QWebEngineProfile> profile_;
    bool setup_done_ = false;
    std::atomic<bool> quitting_{false};

    // Downloads from their first request to their end, by the engine's id
    // (GUI thread): the window that started one, its end hook, and where it
    // is saved.
    struct RunningDownload {
        std::shared_ptr<QtWindow> window;
        std::function<void(Window& window, const DownloadEnd& download)> finished;
        std::string url;
        std::filesystem::path destination;
    };
    std::map<quint32, RunningDownload> downloads_;

    std::mutex windows_mutex_;
    std::map<std::string, std::shared_ptr<QtWindow>, std::less<>> windows_;

    std::mutex facilities_mutex_;
    std::optional<LinkFacility> links_;
    std::vector<std::function<void(const std::string&)>> link_listeners_;
    std::optional<NotificationFacility> notifications_;
};

}  // namespace vorn::fw::qt
