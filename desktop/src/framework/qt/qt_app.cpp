/*
 * Implements the application on Qt: windows are kept by label in a map under windows_mutex_, GUI
 * work goes through gui_ (call waits for a result, post does not), and a worker pool runs tasks.
 * It builds the web profile with the own scheme, and hands each download to the hooks of the
 * window whose page started it. Commands from pages enter through dispatch_command, and their
 * answers are posted to the GUI thread, where they are emitted through the page's bridge. Only
 * once setup has run does the last window's close end the event loop. Link and notification
 * facilities sit under a second mutex and are copied out before use, so listeners and senders run
 * without the lock.
 */
#include "framework/qt/qt_app.h"

#include <algorithm>
#include <cstdio>
#include <exception>
#include <system_error>
#include <thread>

#include <QApplication>
#include <QDir>
#include <QPixmap>
#include <QStandardPaths>
#include <QWebEngineDownloadRequest>
#include <QWebEngineProfile>
#include <QWebEngineSettings>

#include <nlohmann/json.hpp>

#include "core/utf8_path.h"
#include "framework/qt/command_dispatch.h"
#include "framework/qt/desktop_services.h"
#include "framework/qt/download_target.h"
#include "framework/qt/guarded_call.h"
#include "framework/qt/own_scheme.h"
#include "framework/qt/page_address.h"
#include "framework/qt/page_bridge.h"
#include "framework/qt/qt_window.h"
#include "framework/qt/window_widget.h"
#include "framework/qt/second_launch.h"
#include "framework/qt/termination.h"
#include "framework/downloads_folder.h"
#include "framework/system_opener.h"

namespace vorn::fw::qt {

namespace {

// hardware_concurrency() may return 0 when the count is unknown; the pool then still gets four
// threads.
std::size_t pool_size() { return std::max<std::size_t>(4, std::thread::hardware_concurrency()); }

}  // namespace

QtApp::QtApp(AppConfig config, std::vector<std::string> launch_args)
    : config_(std::move(config)), launch_args_(std::move(launch_args)), pool_(pool_size()) {
    // The icon is set only when the bytes decode as PNG; otherwise Qt's default icon stays and
    // nothing is reported.
    if (!config_.window_icon_png.empty()) {
        QPixmap pixmap;
        if (pixmap.loadFromData(reinterpret_cast<const uchar*>(config_.window_icon_png.data()),
                                static_cast<uint>(config_.window_icon_png.size()), "PNG")) {
            icon_ = QIcon(pixmap);
            QApplication::setWindowIcon(icon_);
        }
    }
}

// ---- Windows ----

Result<std::shared_ptr<Window>> QtApp::create_window(WindowSpec window_spec) {
    // Runs on the GUI thread and waits for it. An empty result means the dispatcher no longer runs
    // work, so the call fails with APP_STOPPED.
    auto made = gui_.call([this, &window_spec] { return create_window_here(std::move(window_spec)); });
    if (!made) return core::fail(APP_STOPPED);
    return std::move(*made);
}

Result<std::shared_ptr<Window>> QtApp::create_window_here(WindowSpec window_spec) {
    // Labels are the map's keys: an empty one or a duplicate is refused before anything is built.
    if (window_spec.label.empty()) return core::fail("Nom de fenêtre vide.");
    {
        std::lock_guard lock(windows_mutex_);
        if (windows_.count(window_spec.label) != 0) return core::fail("Une fenêtre nommée « " + window_spec.label + " » existe déjà.");
    }
    // page_address percent-escapes the characters Qt's strict parser refuses, and fails on an
    // address Qt still cannot read.
    const std::optional<QUrl> url = page_address(window_spec.url);
    if (!url) return core::fail("Adresse de page invalide : " + window_spec.url);
    if (!profile_) return core::fail("Profil des vues web indisponible.");

    // The handle is attached and registered before start() loads the page, so anything the load
    // triggers already finds the window by label or by page.
    auto handle = std::make_shared<QtWindow>(window_spec.label, *this);
    auto* widget = new WindowWidget(*this, handle, window_spec);
    handle->attach(widget);
    {
        std::lock_guard lock(windows_mutex_);
        windows_.emplace(window_spec.label, handle);
    }
    widget->start(window_spec, *url);
    return std::shared_ptr<Window>(handle);
}

std::shared_ptr<Window> QtApp::window(std::string_view label) {
    std::lock_guard lock(windows_mutex_);
    auto it = windows_.find(label);
    // nullptr for an unknown label.
    return it == windows_.end() ? nullptr : it->second;
}

// A snapshot: callers such as hide_other_windows act on windows after the lock is released.
std::vector<std::shared_ptr<Window>> QtApp::windows() {
    std::lock_guard lock(windows_mutex_);
    std::vector<std::shared_ptr<Window>> all;
    for (const auto& [label, handle] : windows_) all.push_back(handle);
    return all;
}

void QtApp::window_closed(const std::string& label) {
    std::shared_ptr<QtWindow> handle;
    {
        std::lock_guard lock(windows_mutex_);
        auto it = windows_.find(label);
        // A second close of the same label, or an unknown label, does nothing.
        if (it == windows_.end()) return;
        handle = it->second;
        windows_.erase(it);
    }
    // deleteLater defers deletion to the event loop, so the widget is not destroyed while it may
    // still be running code of its own.
    if (WindowWidget* widget = handle->widget()) widget->deleteLater();
    handle->detach();
    quit_when_no_window();
}

void QtApp::hide_other_windows(const std::string& label) {
    for (const std::shared_ptr<Window>& other : windows()) {
        if (other->label() != label) (void)other->hide();
    }
}

void QtApp::quit_when_no_window() {
    // Before setup has finished there may well be no window yet, and that must not end the
    // program.
    if (!setup_done_) return;
    std::lock_guard lock(windows_mutex_);
    // exit() ends the event loop whatever close handlers would answer.
    if (windows_.empty()) QCoreApplication::exit(0);
}

// Linear search over the windows; nullptr for a page that belongs to none.
std::shared_ptr<QtWindow> QtApp::window_of_page(const QWebEnginePage* page) {
    std::lock_guard lock(windows_mutex_);
    for (const auto& [label, handle] : windows_) {
        if (handle->widget() != nullptr && handle->widget()->page() == page) return handle;
    }
    return nullptr;
}

// ---- Run ----

void QtApp::spawn(std::function<void()> task) { pool_.spawn(std::move(task)); }

// The std::thread constructor throws std::system_error when no thread can be started; that throw
// becomes a failure here.
Status QtApp::start_thread(std::function<void()> body) {
    try {
        std::thread([body = std::move(body)] {
            // As on the worker pool: a body that throws ends its thread, not the process.
            try {
                body();
            } catch (const std::exception& error) {
                std::fprintf(stderr, "tâche interrompue : %s\n", error.what());
            } catch (...) {
                std::fprintf(stderr, "tâche interrompue\n");
            }
        }).detach();
    } catch (const std::system_error& error) {
        return core::fail(error.what());
    }
    return core::ok();
}

// exit(), not quit(): Qt 6's quit() first asks every window to close, and a
// close handler that prevents it would keep the application running.
void QtApp::quit() {
    // Set before the exit is posted, so stopping() is true at once, even while the GUI thread is
    // still busy.
    quitting_ = true;
    gui_.post([] { QCoreApplication::exit(0); });
}

bool QtApp::stopping() const { return quitting_ || termination_signalled(); }

// A throwing setup becomes a failure. setup_done_ is set either way, and only a successful setup
// that left no window ends the program at once.
Status QtApp::run_setup() {
    Status status = core::ok();
    if (config_.setup) {
        try {
            status = config_.setup(*this);
        } catch (const std::exception& error) {
            status = core::fail(error.what());
        } catch (...) {
            status = core::fail("erreur inattendue");
        }
    }
    setup_done_ = true;
    if (status) quit_when_no_window();
    return status;
}

void QtApp::shut_down() {
    // Stops the GUI dispatcher before the windows are taken apart.
    gui_.stop();
    std::vector<std::shared_ptr<QtWindow>> remaining;
    {
        std::lock_guard lock(windows_mutex_);
        for (const auto& [label, handle] : windows_) remaining.push_back(handle);
        windows_.clear();
    }
    // Pages go before their profile, the profile before the QApplication.
    for (const std::shared_ptr<QtWindow>& handle : remaining) {
        // The widget is read before detach and then deleted directly.
        WindowWidget* widget = handle->widget();
        handle->detach();
        delete widget;
    }
    // The profile's parent is qApp; deleting it here keeps it from outliving its pages until the
    // QApplication goes.
    delete profile_.data();
}

// ---- Commands and menu ----

void QtApp::dispatch_command(const std::shared_ptr<QtWindow>& window, const std::string& id, const std::string& command,
                             const std::string& args_json) {
    std::weak_ptr<QtWindow> target = window;
    GuiDispatcher* gui = &gui_;
    // Parses without throwing; malformed text such as "{" gives null arguments, not a failure.
    nlohmann::json args = nlohmann::json::parse(args_json, nullptr, false);
    if (args.is_discarded()) args = nullptr;
    // Answers may come from any thread; the page is reached on the GUI thread.
    // A call dropped unanswered (its worker task threw) still settles the
    // page's promise.
    CommandCall::Answer answer = answer_or_reject_when_dropped(command, [gui, target, id](bool ok, const std::string& payload) {
        gui->post([target, id, ok, payload] {
            std::shared_ptr<QtWindow> handle = target.lock();
            // A detached handle has no widget, so no bridge remains to emit on.
            if (!handle || handle->widget() == nullptr) return;
            emit handle->widget()->bridge()->answered(QString::fromStdString(id), ok, QString::fromStdString(payload));
        });
    });
    auto call = std::make_shared<CommandCall>(command, std::move(args), window, std::move(answer));
    run_command_handler(config_.commands, *this, call);
}

void QtApp::menu_item_chosen(const std::string& id) { call_guarded(config_.menu_event, *this, id); }

// ---- Web profile and downloads ----

Status QtApp::start_web_profile(const std::filesystem::path& data_dir) {
    std::error_code error;
    // An existing folder is not an error; only a failure to create one is.
    std::filesystem::create_directories(data_dir, error);
    if (error) return core::fail("dossier des vues web impossible à créer : " + core::path_to_utf8(data_dir) + " (" + error.message() + ")");
    const QString folder = QString::fromStdString(core::path_to_utf8(data_dir));
    // Named after the identifier and stored under data_dir, so cookies and storage persist between
    // runs.
    auto* profile = new QWebEngineProfile(QString::fromStdString(config_.identifier), qApp);
    profile->setPersistentStoragePath(folder);
    profile->setCachePath(QDir(folder).filePath(QStringLiteral("cache")));
    profile->setPersistentCookiesPolicy(QWebEngineProfile::AllowPersistentCookies);
    profile->settings()->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
    // The handler is a child of the profile and is deleted with it.
    profile->installUrlSchemeHandler(OWN_SCHEME, new OwnSchemeHandler(config_.serve_own_origin, profile));
    QObject::connect(profile, &QWebEngineProfile::downloadRequested, profile,
                     [this](QWebEngineDownloadRequest* download) { download_requested(download); });
    profile_ = profile;
    return core::ok();
}

void QtApp::download_requested(QWebEngineDownloadRequest* download) {
    // The engine resumes a download that broke off (a dropped connection)
    // by itself, and asks again where to save it: the same download goes on
    // at the same place, and its window hears nothing new.
    auto running = downloads_.find(download->id());
    if (running == downloads_.end()) {
        RunningDownload started;
        // A download with no window of its own still proceeds to the proposed path, but no hook
        // hears of it, at its start or at its end.
        started.window = window_of_page(download->page());
        DownloadStart start{download->url().toString(QUrl::FullyEncoded).toStdString(),
                            proposed_download_path((profile_ ? profile_->downloadPath() : QString()).toStdString(),
                                                   download->downloadDirectory().toStdString(),
                                                   download->downloadFileName().toStdString())};
        if (started.window) {
            const WindowHooks& hooks = started.window->widget()->hooks();
            call_guarded(hooks.download_started, *started.window, start);
            started.finished = hooks.download_finished;
        }
        // url and destination are read from start after download_started has seen it.
        started.url = std::move(start.url);
        started.destination = std::move(start.destination);
        running = downloads_.emplace(download->id(), std::move(started)).first;
    }
    const quint32 id = download->id();
    QObject::connect(download, &QWebEngineDownloadRequest::stateChanged, download,
                     [this, id](QWebEngineDownloadRequest::DownloadState state) { download_state_changed(id, state); });
    // Qt saves at its own folder and name unless told otherwise, and its name
    // may not be one (download_target.h): both always come from the
    // destination. Without a file to save to, the download is cancelled.
    const std::filesystem::path& destination = running->second.destination;
    // Also reached on a resumption: the stored destination is applied again.
    if (!is_file_destination(destination)) {
        download->cancel();
        return;
    }
    download->setDownloadDirectory(QString::fromStdString(core::path_to_utf8(destination.parent_path())));
    download->setDownloadFileName(QString::fromStdString(core::path_to_utf8(destination.filename())));
    download->accept();
}

void QtApp::download_state_changed(quint32 id, QWebEngineDownloadRequest::DownloadState state) {
    // An interrupted download has ended too: the engine has given up
    // resuming it, and nothing here resumes it later.
    using State = QWebEngineDownloadRequest::DownloadState;
    // Only these three states end a download; the states in between are ignored.
    if (state != State::DownloadCompleted && state != State::DownloadCancelled && state != State::DownloadInterrupted) {
        return;
    }
    auto running = downloads_.find(id);
    if (running == downloads_.end()) return;
    // Moved out and erased before the hook runs, so a later state of the same id finds nothing.
    const RunningDownload ended = std::move(running->second);
    downloads_.erase(running);
    if (!ended.window) return;
    DownloadEnd end;
    end.url = ended.url;
    end.success = state == QWebEngineDownloadRequest::DownloadCompleted;
    end.path = ended.destination;
    call_guarded(ended.finished, *ended.window, end);
}

// ---- Facilities ----

void QtApp::start_links(const LinkFacility& facility) {
    std::lock_guard lock(facilities_mutex_);
    links_ = facility;
}

void QtApp::start_notifications(const NotificationFacility& facility) {
    std::lock_guard lock(facilities_mutex_);
    notifications_ = facility;
}

Result<std::vector<std::string>> QtApp::launch_links() {
    std::lock_guard lock(facilities_mutex_);
    if (!links_) return core::fail("Liens du programme non pris en charge.");
    // Without a link facility, the launch arguments are not searched at all.
    return links_in_arguments(launch_args_, links_->schemes);
}

void QtApp::on_new_link(std::function<void(const std::string& payload)> listener) {
    std::lock_guard lock(facilities_mutex_);
    link_listeners_.push_back(std::move(listener));
}

// The listeners are copied, so each runs without the lock and may itself call on_new_link.
void QtApp::emit_new_link(const std::string& payload) {
    std::vector<std::function<void(const std::string&)>> listeners;
    {
        std::lock_guard lock(facilities_mutex_);
        listeners = link_listeners_;
    }
    for (const auto& listener : listeners) call_guarded(listener, payload);
}

void QtApp::second_launch(std::vector<std::string> args, std::string cwd) {
    std::optional<std::string> link;
    {
        std::lock_guard lock(facilities_mutex_);
        if (links_) link = sole_link_argument(args, links_->schemes);
    }
    // The payload is a JSON array holding the one link, for example ["scheme:x"];
    // on_second_instance is called whether or not a link was found.
    if (link) emit_new_link(nlohmann::json::array({*link}).dump());
    if (config_.single_instance) call_guarded(config_.single_instance->on_second_instance, *this, std::move(args), std::move(cwd));
}

Status QtApp::notify(const std::string& title, const std::string& body) {
    std::optional<NotificationFacility> facility;
    {
        std::lock_guard lock(facilities_mutex_);
        facility = notifications_;
    }
    if (!facility) return core::fail("Notifications non prises en charge.");
    // On the GUI thread, whose event loop receives the server's answers. The
    // session bus goes with the QApplication, after the event loop.
    std::optional<Status> sent = gui_.call([&] { return send_notification(*facility, title, body); });
    if (!sent) return core::fail(APP_STOPPED);
    return std::move(*sent);
}

#ifdef _WIN32
Result<std::filesystem::path> QtApp::downloads_dir() { return known_downloads_folder(); }
#else
Result<std::filesystem::path> QtApp::downloads_dir() {
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    // An empty location means the platform names no downloads folder.
    if (folder.isEmpty()) return core::fail(ERR_NO_DOWNLOADS_FOLDER);
    return core::utf8_to_path(folder.toStdString());
}
#endif

#ifdef _WIN32
void QtApp::open_with_system(const std::string& address) { (void)open_with_url_handler(address); }

void QtApp::open_microphone_settings() { (void)open_settings_page(MICROPHONE_SETTINGS_PAGE); }
#else
void QtApp::open_with_system(const std::string& address) { (void)open_with_xdg_open(address); }

// Linux has no standard page for the microphone's privacy settings.
void QtApp::open_microphone_settings() {}
#endif

}  // namespace vorn::fw::qt
