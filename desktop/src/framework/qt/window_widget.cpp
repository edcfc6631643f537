#include "framework/qt/window_widget.h"

#include <exception>
#include <utility>

#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QMenuBar>
#include <QMessageBox>
#include <QScreen>
#include <QVBoxLayout>
#include <QWebChannel>
#include <QWebEngineHistory>
#include <QWebEngineLoadingInfo>
#include <QWebEngineNewWindowRequest>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>
#include <QWebEngineView>

#include "framework/qt/about_box.h"
#include "framework/qt/document_title.h"
#include "framework/qt/frame_fit.h"
#include "framework/qt/guarded_call.h"
#include "framework/qt/menu_bar.h"
#include "framework/qt/navigation_gate.h"
#include "framework/qt/page_bridge.h"
#include "framework/qt/page_revival.h"
#include "framework/qt/qt_app.h"
#include "framework/qt/qt_window.h"
#include "framework/qt/user_actions.h"
#include "framework/qt/user_presses.h"
#include "framework/window_fit.h"

namespace vorn::fw::qt {

namespace {

QWebEngineScript top_frame_script(const QString& name, const QString& source) {
    QWebEngineScript script;
    script.setName(name);
    script.setSourceCode(source);
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    script.setWorldId(QWebEngineScript::MainWorld);
    script.setRunsOnSubFrames(false);
    return script;
}

// Logical pixels as a widget size: rounded and kept within what a widget can
// take, so that a value out of range (or not a number) never overflows.
int logical(double value) {
    if (!(value > 0.0)) return 0;
    if (value >= QWIDGETSIZE_MAX) return QWIDGETSIZE_MAX;
    return static_cast<int>(value + 0.5);
}

// The window system's frame, as it is around a window already shown; none
// before the first window is shown.
FrameMargins frame_margins_seen() {
    for (QWidget* shown : QApplication::topLevelWidgets()) {
        if (qobject_cast<WindowWidget*>(shown) == nullptr || !shown->isVisible()) continue;
        const QRect frame = shown->frameGeometry();
        const QRect inner = shown->geometry();
        return FrameMargins{inner.left() - frame.left(), inner.top() - frame.top(), frame.right() - inner.right(),
                            frame.bottom() - inner.bottom()};
    }
    return FrameMargins{};
}

}  // namespace

WebPage::WebPage(QWebEngineProfile* profile, QObject* parent, WindowHooks hooks)
    : QWebEnginePage(profile, parent), hooks_(std::move(hooks)) {
    // Every navigation to a scheme the engine does not show comes to
    // acceptNavigationRequest, a script's or a redirect's too, not only those
    // of a user's click: the top frame's go to the hook (mailto: and tel:
    // reach the system opener through it), and none is ever accepted, so Qt
    // never hands one to its own desktop opener.
    settings()->setUnknownUrlSchemePolicy(QWebEngineSettings::AllowAllUnknownUrlSchemes);
    // A page asks for a new window only on a user's action (a click, a key),
    // one window per action, as a browser's popup blocker lets it: Qt's
    // default lets a script open windows at will, so that a loop of
    // window.open calls would open a window, or start the system opener,
    // for each.
    settings()->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
    // What the window hands over outside the page waits for a user's action
    // (user_actions.h).
    scripts().insert(user_actions_script());
    connect(this, &QWebEnginePage::newWindowRequested, this, &WebPage::new_window_requested);
    connect(this, &QWebEnginePage::loadingChanged, this, &WebPage::loading_changed);
    connect(this, &QWebEnginePage::urlChanged, this, &WebPage::url_changed);
}

bool WebPage::allows(const QUrl& url, NavigationStart start) {
    NavigationHook hook;
    if (hooks_.navigation) {
        const OncePerUserAction once = user_actions_.hand_overs(*this, start);
        hook = [this, once](const core::Url& target) { return hooks_.navigation(target, once); };
    }
    return accept_navigation(url, true, hook);
}

bool WebPage::acceptNavigationRequest(const QUrl& url, NavigationType type, bool is_main_frame) {
    if (!is_main_frame) return accept_navigation(url, false, NavigationHook());
    const NavigationStart start = navigation_start(type);
    // The page's return to an allowed document is its own navigation.
    const bool returning = url == std::exchange(returning_to_, QUrl());
    if (!allows(url, start)) return false;
    asked_ = url;
    dialogs_->navigation_allowed(url, returning ? NavigationTypeOther : type);
    user_actions_.loads(*this, start);
    return true;
}

void WebPage::loading_changed(const QWebEngineLoadingInfo& info) {
    // The document of an allowed navigation (or its error page) is shown. A
    // navigation of the browser (setUrl, DevTools) changes the address before
    // the hook is asked: its document counts once its load has ended.
    const bool ended = info.status() == QWebEngineLoadingInfo::LoadSucceededStatus ||
                       info.status() == QWebEngineLoadingInfo::LoadFailedStatus;
    if (ended && info.url() == asked_ && url() == asked_) allowed_ = asked_;
}

void WebPage::url_changed(const QUrl& url) {
    // A page's own navigation changes the address when it commits.
    if (url == asked_) {
        allowed_ = url;
        return;
    }
    // Other changes of the address (history.pushState, fragments) belong to
    // an allowed document: only about: documents, which the engine shows
    // without asking, are put to the hook here (they hand nothing over).
    if (url.scheme() != QLatin1String("about")) return;
    if (allows(url, NavigationStart::Program)) {
        allowed_ = url;
        return;
    }
    // Not from within the engine's notification of the change.
    QMetaObject::invokeMethod(this, [this, url] { return_to_allowed(url); }, Qt::QueuedConnection);
}

void WebPage::return_to_allowed(const QUrl& refused) {
    // Nothing to do once the window has moved on, or when it never showed an
    // allowed document.
    if (url() != refused || allowed_.isEmpty()) return;
    // The entry the window showed before, when it is the allowed document:
    // history keeps no duplicate, and a same-document change is undone in
    // place. (Not QWebEnginePage::Back: it skips the entry of a page that
    // navigated without a user gesture.) Else the allowed address again.
    QWebEngineHistory* entries = history();
    if (entries->canGoBack() && entries->backItem().url() == allowed_) {
        entries->goToItem(entries->backItem());
        return;
    }
    returning_to_ = allowed_;
    setUrl(allowed_);
}

void WebPage::new_window_requested(QWebEngineNewWindowRequest& request) {
    // Left unhandled: createWindow then answers no page, so nothing opens.
    if (!hooks_.new_window) return;
    const std::optional<core::Url> target = parse_qurl(request.requestedUrl());
    if (!target) return;
    call_guarded(hooks_.new_window, *target, user_actions_.hand_overs(*this, NavigationStart::Page));
}

QWebEnginePage* WebPage::createWindow(WebWindowType) { return nullptr; }

WindowWidget::WindowWidget(QtApp& app, const std::shared_ptr<QtWindow>& handle, const WindowSpec& window_spec)
    : app_(app), handle_(handle), label_(window_spec.label), hooks_(window_spec.hooks),
      init_scripts_(window_spec.init_scripts) {
    setAttribute(Qt::WA_DeleteOnClose, false);
    setWindowTitle(QString::fromStdString(window_spec.title));
    if (!app.window_icon().isNull()) setWindowIcon(app.window_icon());

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    menu_bar_ = build_menu_bar(app.menu(), MenuTarget{[&app](const std::string& id) { app.menu_item_chosen(id); },
                                                      [this](MenuRole role) { role_chosen(role); }},
                               this);
    layout->setMenuBar(menu_bar_);

    // A page whose process ended abnormally gives way to a new page, unless
    // the window has closed or the program is ending. Made before the view,
    // so that it goes before the view and its page do.
    revival_ = new PageRevival(
        this, [this] { return !closed_ && !app_.stopping(); }, [this](const QUrl& address) { revive_page(address); });
    view_ = new QWebEngineView(this);
    layout->addWidget(view_);
    make_page();
    // The user's presses reach the view's input widget whatever page it shows.
    new UserPresses(view_, menu_bar_, [this] { page_->user_acted(); });
}

void WindowWidget::make_page() {
    page_ = new WebPage(app_.profile(), view_, hooks_);

    // The page-side API, in every page of every window. No framework command
    // exists: through it, platform windows and pages of other origins can
    // call nothing but the program's ten local commands, which check their
    // caller themselves. Qt gives the channel's transport to the top frame
    // only and drops messages from any other frame; the API script runs in
    // the top frame only.
    channel_ = new QWebChannel(page_);
    bridge_ = new PageBridge(app_, handle_, channel_);
    channel_->registerObject(QString::fromLatin1(PAGE_BRIDGE_NAME), bridge_);
    page_->setWebChannel(channel_, QWebEngineScript::MainWorld);
    install_page_scripts();

    connect(new DocumentTitle(page_), &DocumentTitle::changed, this, &WindowWidget::title_changed);
    // The web view asks to close its window (a DevTools client closing the
    // page, or window.close() in a page whose history holds one document):
    // the same close request as the window's own.
    connect(page_, &QWebEnginePage::windowCloseRequested, this, &QWidget::close);
    revival_->watch(page_);
    view_->setPage(page_);
}

void WindowWidget::revive_page(const QUrl& address) {
    WebPage* dead = page_;
    // Not deleted by the view, nor at once: a dialog of its own may be
    // waiting (page_dialogs.h), which ends first.
    dead->setParent(nullptr);
    make_page();
    page_->setZoomFactor(dead->zoomFactor());
    dead->window_closing();
    dead->deleteLater();
    page_->setUrl(address);
}

void WindowWidget::install_page_scripts() {
    QWebEngineScriptCollection& scripts = page_->scripts();
    scripts.insert(top_frame_script(QStringLiteral("vorn-page-api"), page_api_script()));
    int index = 0;
    for (const std::string& source : init_scripts_) {
        scripts.insert(top_frame_script(QStringLiteral("vorn-init-%1").arg(index++), QString::fromStdString(source)));
    }
}

void WindowWidget::start(const WindowSpec& window_spec, const QUrl& url) {
    const int menu_height = menu_bar_->sizeHint().height();
    const QSize minimum(logical(window_spec.min_width.value_or(0)), logical(window_spec.min_height.value_or(0)));
    if (window_spec.min_width || window_spec.min_height) view_->setMinimumSize(minimum);
    place(window_spec, WindowSize{logical(window_spec.width), logical(window_spec.height) + menu_height},
          WindowSize{minimum.width(), minimum.height() + menu_height});
    if (window_spec.maximized) setWindowState(windowState() | Qt::WindowMaximized);
    page_->setUrl(url);
    if (window_spec.visible) show();
}

void WindowWidget::place(const WindowSpec& window_spec, WindowSize wanted, WindowSize minimum) {
    // The screen the window opens on: the primary one until it is shown.
    QScreen* on = screen();
    if (on == nullptr) on = QGuiApplication::primaryScreen();
    if (on == nullptr) {
        resize(wanted.width, wanted.height);
        return;
    }
    const QRect available = on->availableGeometry();
    const WindowFit fit = fit_window(ScreenArea{available.x(), available.y(), available.width(), available.height()},
                                     wanted, minimum, frame_margins_seen(), window_spec.centred);
    resize(fit.size.width, fit.size.height);
    if (fit.position) move(fit.position->x, fit.position->y);
    // Fitted again once its frame is known.
    new FrameFit(this, wanted, minimum, window_spec.centred);
}

void WindowWidget::closeEvent(QCloseEvent* event) {
    // A closed window waits for its deletion hidden; a later close request
    // (its web view's own) must not ask the handler again, nor close a newer
    // window under the same label.
    if (closed_) {
        event->accept();
        return;
    }
    if (close_handler_) {
        CloseRequest request;
        call_guarded(close_handler_, request);
        if (request.prevented) {
            event->ignore();
            return;
        }
    }
    event->accept();
    closed_ = true;
    page_->window_closing();
    app_.window_closed(label_);
}

void WindowWidget::title_changed(const QString& title) {
    if (!hooks_.title_changed) return;
    std::shared_ptr<QtWindow> handle = handle_.lock();
    if (!handle) return;
    call_guarded(hooks_.title_changed, *handle, title.toStdString());
}

void WindowWidget::role_chosen(MenuRole role) {
    switch (role) {
        case MenuRole::About: {
            const AppConfig& config = app_.config();
            // Shown without a nested event loop (open(), not exec()): a
            // window deleted while its box runs (its page's window.close())
            // would otherwise take a box on the stack and this frame with it.
            QMessageBox* box = about_box(config.product_name, config.version, windowIcon(), this);
            box->open();
            break;
        }
        case MenuRole::Hide: hide(); break;
        case MenuRole::HideOthers: app_.hide_other_windows(label_); break;
        case MenuRole::Quit: app_.quit(); break;
        case MenuRole::Undo: page_->triggerAction(QWebEnginePage::Undo); break;
        case MenuRole::Redo: page_->triggerAction(QWebEnginePage::Redo); break;
        case MenuRole::Cut: page_->triggerAction(QWebEnginePage::Cut); break;
        case MenuRole::Copy: page_->triggerAction(QWebEnginePage::Copy); break;
        case MenuRole::Paste: page_->triggerAction(QWebEnginePage::Paste); break;
        case MenuRole::SelectAll: page_->triggerAction(QWebEnginePage::SelectAll); break;
        case MenuRole::ToggleFullScreen: isFullScreen() ? showNormal() : showFullScreen(); break;
        case MenuRole::Minimize: showMinimized(); break;
        case MenuRole::Maximize: isMaximized() ? showNormal() : showMaximized(); break;
        case MenuRole::CloseWindow: close(); break;
    }
}

}  // namespace vorn::fw::qt
