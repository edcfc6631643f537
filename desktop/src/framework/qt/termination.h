#pragma once
// SIGTERM and SIGINT end the event loop like the Quit item does, so that
// the web views' profile is written out before the process ends. A second
// signal finds the default action again and ends the process at once.

#include <QObject>

class QSocketNotifier;

namespace vorn::fw::qt {

// Whether SIGTERM or SIGINT has arrived, from the moment of its arrival, before
// the event loop hears of it.
bool termination_signalled();

class TerminationSignals final : public QObject {
    Q_OBJECT
public:
    explicit TerminationSignals(QObject* parent);
    ~TerminationSignals() override;

private:
    static void on_signal(int number);
    void received();

    QSocketNotifier* notifier_ = nullptr;
};

}  // namespace vorn::fw::qt
