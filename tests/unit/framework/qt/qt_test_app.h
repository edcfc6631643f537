#pragma once
// One QCoreApplication for the whole test program (Qt allows one at a time),
// and a way to run its event loop until a condition holds.

#include <chrono>
#include <functional>

#include <QCoreApplication>
#include <QThread>

namespace vorn::test {

inline QCoreApplication& qt_app() {
    static int argc = 1;
    static char name[] = "unit_qt";
    static char* argv[] = {name, nullptr};
    static QCoreApplication* app = new QCoreApplication(argc, argv);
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
