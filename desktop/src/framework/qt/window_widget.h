#pragma once
// A top-level window: the menu bar and one web view, its page with the
// window's hooks, the page-side API and the init scripts.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QUrl>
#include <QWebEnginePage>
#include <QWidget>

#include "framework/menu.h"
#include "framework/qt/page_dialogs.h"
#include "framework/qt/user_actions.h"
#include "framework/window.h"
#include "framework/window_fit.h"

class QCloseEvent;
class QMenuBar;
class QWebChannel;
class QWebEngineLoadingInfo;
class QWebEngineNewWindowRequest;
class QWebEngineProfile;
class QWebEngineView;

namespace vorn::fw::qt {

class PageBridge;
class PageRevival;
class QtApp;
class QtWindow;

// The window's page: asks the navigation hook about every top-frame
// navigation, lets frames load only what the engine shows itself
// (navigation_gate.h), and refuses every new window after the new-window
// hook ran.
//
// Qt 6.4 commits about: addresses (about:blank, with a query or a fragment,
// about:srcdoc, about:blank#blocked) without calling acceptNavigationRequest.
// The page asks the hook about such a document once it is the top frame's,
// and a refused one gives way to the last document the hook allowed.
class WebPage final : public QWebEnginePage {
    Q_OBJECT
public:
    WebPage(QWebEngineProfile* profile, QObject* parent, WindowHooks hooks);

    // The page's window closes: its dialogs end (page_dialogs.h).
    void window_closing() { dialogs_->window_closing(); }
    // The user pressed a pointer or a key in the page (user_presses.h).
    void user_acted() { dialogs_->user_acted(); }

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool is_main_frame) override;
    QWebEnginePage* createWindow(WebWindowType type) override;
    // The page's dialogs, in the program's own box.
    void javaScriptAlert(const QUrl& origin, const QString& message) override { dialogs_->alert(origin, message); }
    bool javaScriptConfirm(const QUrl& origin, const QString& message) override {
        return dialogs_->confirm(origin, message);
    }
    bool javaScriptPrompt(const QUrl& origin, const QString& message, const QString& value, QString* result) override {
        return dialogs_->prompt(origin, message, value, result);
    }

private:
    // The answer to a top-frame navigation (navigation_gate.h).
    bool allows(const QUrl& url, NavigationStart start);
    void loading_changed(const QWebEngineLoadingInfo& info);
    void url_changed(const QUrl& url);
    void return_to_allowed(const QUrl& refused);
    void new_window_requested(QWebEngineNewWindowRequest& request);

    WindowHooks hooks_;
    UserActions user_actions_;
    QUrl asked_;    // the last top-frame target the hook allowed
    QUrl allowed_;  // the address of the last top-frame document the hook allowed
    QUrl returning_to_;  // the allowed document the page returns to from a refused one
    PageDialogs* dialogs_ = new PageDialogs(this);
};

class WindowWidget final : public QWidget {
    Q_OBJECT
public:
    WindowWidget(QtApp& app, const std::shared_ptr<QtWindow>& handle, const WindowSpec& window_spec);

    // Size, position, state and visibility of the window_spec; loads the first page.
    void start(const WindowSpec& window_spec, const QUrl& url);

    QWebEngineView* view() const { return view_; }
    WebPage* page() const { return page_; }
    PageBridge* bridge() const { return bridge_; }
    QMenuBar* menu_bar() const { return menu_bar_; }
    const WindowHooks& hooks() const { return hooks_; }
    void set_close_handler(std::function<void(CloseRequest&)> handler) { close_handler_ = std::move(handler); }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    // The window's page, with its API, its scripts and its hooks.
    void make_page();
    void install_page_scripts();
    // A new page in place of the one whose process ended (page_revival.h),
    // loading `address`.
    void revive_page(const QUrl& address);
    // Size and position on the screen it opens on (window_fit.h).
    void place(const WindowSpec& window_spec, WindowSize wanted, WindowSize minimum);
    void role_chosen(MenuRole role);
    void title_changed(const QString& title);

    QtApp& app_;
    std::weak_ptr<QtWindow> handle_;
    std::string label_;
    WindowHooks hooks_;
    std::vector<std::string> init_scripts_;
    QMenuBar* menu_bar_ = nullptr;
    QWebEngineView* view_ = nullptr;
    WebPage* page_ = nullptr;
    QWebChannel* channel_ = nullptr;
    PageBridge* bridge_ = nullptr;
    PageRevival* revival_ = nullptr;
    std::function<void(CloseRequest&)> close_handler_;
    bool closed_ = false;
};

}  // namespace vorn::fw::qt
