/*
 * Turns SIGTERM and SIGINT into an orderly exit of the Qt event loop through a self-pipe. The
 * handler sets a flag and writes the signal number to a non-blocking pipe; a notifier on the read
 * end wakes the loop, which drains the pipe and exits with status 0.
 */
#include "framework/qt/termination.h"

#include <csignal>

#include <fcntl.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QSocketNotifier>

namespace vorn::fw::qt {

namespace {

// Written by the handler (only async-signal-safe calls there), read by the
// event loop.
int signal_pipe[2] = {-1, -1};
volatile std::sig_atomic_t signalled = 0;

}  // namespace

bool termination_signalled() { return signalled != 0; }

TerminationSignals::TerminationSignals(QObject* parent) : QObject(parent) {
    // Without the pipe no handler is installed, and both signals keep their default action.
    if (::pipe2(signal_pipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
    notifier_ = new QSocketNotifier(signal_pipe[0], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &TerminationSignals::received);
    struct sigaction action {};
    action.sa_handler = &TerminationSignals::on_signal;
    sigemptyset(&action.sa_mask);
    // SA_RESTART resumes system calls that the signal interrupts instead of failing them with
    // EINTR.
    action.sa_flags = SA_RESTART | SA_RESETHAND;
    ::sigaction(SIGTERM, &action, nullptr);
    ::sigaction(SIGINT, &action, nullptr);
}

TerminationSignals::~TerminationSignals() {
    std::signal(SIGTERM, SIG_DFL);
    std::signal(SIGINT, SIG_DFL);
}

void TerminationSignals::on_signal(int number) {
    signalled = 1;
    const char byte = static_cast<char>(number);
    (void)!::write(signal_pipe[1], &byte, 1);
}

void TerminationSignals::received() {
    char bytes[16];
    // The read end is non-blocking, so the loop stops once the pipe is empty.
    while (::read(signal_pipe[0], bytes, sizeof bytes) > 0) {
    }
    QCoreApplication::exit(0);
}

}  // namespace vorn::fw::qt
