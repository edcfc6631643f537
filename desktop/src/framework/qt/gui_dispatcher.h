#pragma once
// Carries work to the GUI thread. A call from another thread waits for its
// answer; once the application has stopped, calls answer nothing at once and
// the ones still queued are dropped, which releases their callers.

#include <exception>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <type_traits>

#include <QMetaObject>
#include <QObject>
#include <QThread>

namespace vorn::fw::qt {

// What a call answers once the application has stopped.
inline constexpr const char* APP_STOPPED = "Application arrêtée.";

class GuiDispatcher {
public:
    // Made on the GUI thread.
    GuiDispatcher() : receiver_(new QObject()), gui_thread_(QThread::currentThread()) {}
    GuiDispatcher(const GuiDispatcher&) = delete;
    GuiDispatcher& operator=(const GuiDispatcher&) = delete;

    bool on_gui_thread() const { return QThread::currentThread() == gui_thread_; }

    // Runs `work` on the GUI thread and answers its value; nullopt when the
    // application has stopped (or `work` threw).
    template <class Work>
    auto call(Work work) -> std::optional<std::invoke_result_t<Work&>> {
        using Value = std::invoke_result_t<Work&>;
        if (on_gui_thread()) {
            if (stopped()) return std::nullopt;
            try {
                return work();
            } catch (...) {
                return std::nullopt;
            }
        }
        auto promise = std::make_shared<std::promise<Value>>();
        std::future<Value> answer = promise->get_future();
        {
            std::lock_guard lock(mutex_);
            if (stopped_) return std::nullopt;
            // The queued call owns the only reference to the promise: when the
            // call is dropped unrun, the promise breaks and the caller wakes.
            QMetaObject::invokeMethod(
                receiver_,
                [promise = std::move(promise), work = std::move(work)]() mutable {
                    try {
                        promise->set_value(work());
                    } catch (...) {
                        promise->set_exception(std::current_exception());
                    }
                },
                Qt::QueuedConnection);
        }
        try {
            return answer.get();
        } catch (...) {
            return std::nullopt;
        }
    }

    // Runs `work` on the GUI thread without waiting (later, even when called
    // on it); dropped once the application has stopped. A failure of `work`
    // stays with it.
    void post(std::function<void()> work) {
        std::lock_guard lock(mutex_);
        if (stopped_) return;
        QMetaObject::invokeMethod(
            receiver_,
            [work = std::move(work)] {
                try {
                    work();
                } catch (...) {
                }
            },
            Qt::QueuedConnection);
    }

    // On the GUI thread, when the event loop has ended.
    void stop() {
        QObject* receiver = nullptr;
        {
            std::lock_guard lock(mutex_);
            stopped_ = true;
            receiver = receiver_;
            receiver_ = nullptr;
        }
        delete receiver;  // drops the queued calls
    }

    bool stopped() const {
        std::lock_guard lock(mutex_);
        return stopped_;
    }

private:
    mutable std::mutex mutex_;
    bool stopped_ = false;
    QObject* receiver_;
    QThread* gui_thread_;
};

}  // namespace vorn::fw::qt
