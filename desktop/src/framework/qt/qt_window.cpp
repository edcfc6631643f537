/*
 * Carries each window operation to the GUI thread through the application's dispatcher, where it
 * runs against the window's widget. with_widget is the one path: it reports a detached or
 * destroyed widget as "Fenêtre introuvable." and an unanswered dispatcher call as APP_STOPPED.
 * Checks that need no widget, such as the zoom range and the page address, run on the calling
 * thread before anything is dispatched.
 */
#include "framework/qt/qt_window.h"

#include <cmath>

#include <QApplication>
#include <QWebEnginePage>
#include <QWebEngineView>

#include "framework/qt/desktop_services.h"
#include "framework/qt/page_address.h"
#include "framework/qt/qt_app.h"
#include "framework/qt/window_widget.h"
#include "framework/window_flash.h"

namespace vorn::fw::qt {

namespace {

constexpr const char* WINDOW_GONE = "Fenêtre introuvable.";

}  // namespace

template <class Work>
auto QtWindow::with_widget(Work work) -> decltype(work(std::declval<WindowWidget&>())) {
    using Answer = decltype(work(std::declval<WindowWidget&>()));
    // An empty answer from the dispatcher means the call never ran on the GUI thread, so it
    // becomes APP_STOPPED rather than the window-gone failure.
    auto answer = app_.gui().call([this, &work]() -> Answer {
        // widget_ is a QPointer, so it reads null both after detach() and once the widget has been
        // destroyed.
        if (!widget_) return core::fail(WINDOW_GONE);
        return work(*widget_);
    });
    if (!answer) return core::fail(APP_STOPPED);
    return std::move(*answer);
}

Status QtWindow::unminimize() {
    return with_widget([](WindowWidget& w) -> Status {
        // Only the minimized bit is cleared, so other state flags such as maximized survive:
        // minimized plus maximized becomes maximized.
        w.setWindowState(w.windowState() & ~Qt::WindowMinimized);
        return core::ok();
    });
}

Status QtWindow::show() {
    return with_widget([](WindowWidget& w) -> Status {
        w.show();
        return core::ok();
    });
}

Status QtWindow::hide() {
    return with_widget([](WindowWidget& w) -> Status {
        w.hide();
        return core::ok();
    });
}

Status QtWindow::set_focus() {
    return with_widget([](WindowWidget& w) -> Status {
        w.raise();
        w.activateWindow();
        // Focus goes to the web view itself so that keyboard input reaches the page.
        w.view()->setFocus();
        return core::ok();
    });
}

Result<bool> QtWindow::is_focused() {
    return with_widget([](WindowWidget& w) -> Result<bool> { return w.isActiveWindow(); });
}

Result<bool> QtWindow::is_visible() {
    return with_widget([](WindowWidget& w) -> Result<bool> { return w.isVisible(); });
}

Result<bool> QtWindow::is_maximized() {
    return with_widget([](WindowWidget& w) -> Result<bool> { return w.isMaximized(); });
}

Result<double> QtWindow::scale_factor() {
    return with_widget([](WindowWidget& w) -> Result<double> { return w.devicePixelRatioF(); });
}

Result<PhysicalSize> QtWindow::inner_size() {
    return with_widget([](WindowWidget& w) -> Result<PhysicalSize> {
        const double scale = w.devicePixelRatioF();
        const QSize size = w.view()->size();
        // The view's logical size times the device pixel ratio, rounded: 800×600 at 1.25 gives
        // 1000×750.
        return PhysicalSize{static_cast<std::uint32_t>(std::lround(size.width() * scale)),
                            static_cast<std::uint32_t>(std::lround(size.height() * scale))};
    });
}

Status QtWindow::set_title(const std::string& title) {
    return with_widget([&title](WindowWidget& w) -> Status {
        w.setWindowTitle(QString::fromStdString(title));
        return core::ok();
    });
}

// An out-of-range or non-finite factor fails here, without a trip to the GUI thread.
Status QtWindow::set_zoom(double factor) {
    // The web view's own bounds.
    if (!std::isfinite(factor) || factor < 0.25 || factor > 5.0) return core::fail("Facteur de zoom invalide.");
    return with_widget([factor](WindowWidget& w) -> Status {
        w.page()->setZoomFactor(factor);
        return core::ok();
    });
}

Status QtWindow::navigate(const core::Url& url) {
    // The address is converted before dispatch; one that page_address rejects fails at once,
    // naming the address.
    const std::optional<QUrl> target = page_address(url.href());
    if (!target) return core::fail("Adresse de page invalide : " + url.href());
    return with_widget([&target](WindowWidget& w) -> Status {
        w.page()->setUrl(*target);
        return core::ok();
    });
}

Result<core::Url> QtWindow::current_url() {
    return with_widget([](WindowWidget& w) -> Result<core::Url> {
        // The fully encoded form is what core::Url::parse receives; a URL it cannot parse is
        // reported with that text.
        const std::string address = w.page()->url().toString(QUrl::FullyEncoded).toStdString();
        std::optional<core::Url> parsed = core::Url::parse(address);
        if (!parsed) return core::fail("Adresse de page illisible : " + address);
        return std::move(*parsed);
    });
}

Status QtWindow::eval(const std::string& script) {
    return with_widget([&script](WindowWidget& w) -> Status {
        // The script's result is not awaited, so success only means the script was handed to the
        // page.
        w.page()->runJavaScript(QString::fromStdString(script));
        return core::ok();
    });
}

Status QtWindow::request_attention(std::optional<AttentionKind> kind) {
    return with_widget([kind](WindowWidget& w) -> Status {
#ifdef _WIN32
        // The native window handle goes to flash_window together with the kind, an empty kind
        // included.
        flash_window(reinterpret_cast<void*>(w.winId()), kind);
#else
        // The urgency hint: until the window is activated for a critical
        // request, a few seconds for an informational one. A cancelled request
        // has nothing to take back.
        if (kind == AttentionKind::Critical) QApplication::alert(&w, 0);
        // An empty kind, the cancelled request, matches neither branch and does nothing.
        if (kind == AttentionKind::Informational) QApplication::alert(&w, 3000);
#endif
        return core::ok();
    });
}

Status QtWindow::set_badge(std::optional<std::int64_t> count) {
    // The empty work only checks that the window is still alive; the badge is then sent for the
    // application's identifier, on the calling thread.
    Status alive = with_widget([](WindowWidget&) -> Status { return core::ok(); });
    if (!alive) return alive;
    return send_launcher_badge(app_.config().identifier, count);
}

Status QtWindow::on_close_requested(std::function<void(CloseRequest&)> handler) {
    return with_widget([&handler](WindowWidget& w) -> Status {
        // The handler is moved out of the caller's argument, which the lambda captures by
        // reference.
        w.set_close_handler(std::move(handler));
        return core::ok();
    });
}

}  // namespace vorn::fw::qt
