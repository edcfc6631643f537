#pragma once
// One QApplication for the whole test program (Qt allows one at a time), on
// the display-less offscreen platform, so that widgets (a menu bar, a box)
// can be built; and a way to run its event loop until a condition holds.

#include <chrono>
#include <functional>

#include <QApplication>
#include <QCoreApplication>
#include <QThread>

namespace vorn::test {

inline QCoreApplication& qt_app() {
    static int argc = 1;
    static char name[] = "unit_qt";
    static char* argv[] = {name, nullptr};
    static QCoreApplication* app = [] {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        return new QApplication(argc, argv);
    }();
    return *app;
}

// Processes events until `done` holds or the time runs out; answers `done()`.
inline bool run_events_until(const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::seconds(10)) {
    qt_app();
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done() && std::chrono::steady_clock::now() < end) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(1);
    }
    return done();
}

}  // namespace vorn::test
