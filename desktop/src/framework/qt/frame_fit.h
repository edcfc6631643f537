#pragma once
// A window fitted again once the window system has drawn its frame
// (window_fit.h): before a first window is shown, nobody knows how large the
// window manager's title bar and borders will be, so its first fit counts
// none, and a window that fills the screen then reaches past it by its
// frame. The watcher waits, from the window's first show, for the first
// moment it stands shown with a frame, fits it then on its screen's
// available area, frame counted, and goes. A window shown maximised (or
// full screen) at that moment is left as the window manager has it. Without
// a frame (no window manager, or one that draws none), the first fit was
// already exact and nothing moves.

#include <QObject>

#include "framework/window_fit.h"

class QWidget;

namespace vorn::fw::qt {

class FrameFit final : public QObject {
public:
    // Watches `window` (a top-level widget, which owns the watcher) with the
    // values of its first fit.
    FrameFit(QWidget* window, WindowSize wanted, WindowSize minimum, bool centred);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fit_when_framed();

    QWidget* window_;
    WindowSize wanted_;
    WindowSize minimum_;
    bool centred_;
    bool pending_ = false;
};

}  // namespace vorn::fw::qt
