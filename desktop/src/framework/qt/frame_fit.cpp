#include "framework/qt/frame_fit.h"

#include <QEvent>
#include <QMargins>
#include <QScreen>
#include <QWidget>
#include <QWindow>

namespace vorn::fw::qt {

FrameFit::FrameFit(QWidget* window, WindowSize wanted, WindowSize minimum, bool centred)
    : QObject(window), window_(window), wanted_(wanted), minimum_(minimum), centred_(centred) {
    window_->installEventFilter(this);
}

bool FrameFit::eventFilter(QObject* watched, QEvent* event) {
    // The window manager's frame arrives with the moves and resizes that
    // follow the mapping; the fit waits for the event to be handled, so
    // that the widget's geometry is the one the window system reported.
    switch (event->type()) {
        case QEvent::Show:
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::WindowStateChange:
            if (!pending_) {
                pending_ = true;
                QMetaObject::invokeMethod(this, &FrameFit::fit_when_framed, Qt::QueuedConnection);
            }
            break;
        default:
            break;
    }
    return QObject::eventFilter(watched, event);
}

void FrameFit::fit_when_framed() {
    pending_ = false;
    const QWindow* handle = window_->windowHandle();
    if (handle == nullptr || !window_->isVisible()) return;
    const QMargins margins = handle->frameMargins();
    if (margins.isNull()) return;
    QScreen* on = window_->screen();
    if (on == nullptr) return;
    window_->removeEventFilter(this);
    deleteLater();
    // A window shown maximised or full screen already fills the area with
    // its frame; it is not resized under the window manager.
    if (window_->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized)) return;

    const QRect available = on->availableGeometry();
    const QRect frame = window_->frameGeometry();
    const FrameMargins drawn{margins.left(), margins.top(), margins.right(), margins.bottom()};
    const WindowFit fit =
        refit_shown_window(ScreenArea{available.x(), available.y(), available.width(), available.height()},
                           wanted_, minimum_, drawn, centred_, FramePosition{frame.x(), frame.y()});
    if (window_->width() != fit.size.width || window_->height() != fit.size.height) {
        window_->resize(fit.size.width, fit.size.height);
    }
    if (fit.position && (frame.x() != fit.position->x || frame.y() != fit.position->y)) {
        window_->move(fit.position->x, fit.position->y);
    }
}

}  // namespace vorn::fw::qt
