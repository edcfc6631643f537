#pragma once
// A mutex around a value that stays poisoned once an exception has left a
// critical section: every later user sees the poisoned state explicitly.

#include <atomic>
#include <exception>
#include <mutex>
#include <utility>

namespace vorn::core {

template <class T>
class PoisonableMutex {
public:
    PoisonableMutex() = default;
    explicit PoisonableMutex(T value) : value_(std::move(value)) {}

    class Guard {
    public:
        Guard(Guard&& other) noexcept
            : owner_(std::exchange(other.owner_, nullptr)), lock_(std::move(other.lock_)), exceptions_(other.exceptions_) {}
        Guard(const Guard&) = delete;
        Guard& operator=(const Guard&) = delete;
        Guard& operator=(Guard&&) = delete;
        ~Guard() {
            if (owner_ != nullptr && std::uncaught_exceptions() > exceptions_) owner_->poisoned_.store(true);
        }

        // True when an earlier holder left the critical section abnormally.
        bool poisoned() const { return owner_->poisoned_.load(); }
        T& operator*() { return owner_->value_; }
        T* operator->() { return &owner_->value_; }

    private:
        friend class PoisonableMutex;
        explicit Guard(PoisonableMutex& owner)
            : owner_(&owner), lock_(owner.mutex_), exceptions_(std::uncaught_exceptions()) {}
        PoisonableMutex* owner_;
        std::unique_lock<std::mutex> lock_;
        int exceptions_;
    };

    Guard lock() { return Guard(*this); }
    bool poisoned() const { return poisoned_.load(); }
    // Marks the mutex poisoned for the rest of its life.
    void poison() { poisoned_.store(true); }

private:
    std::mutex mutex_;
    T value_{};
    std::atomic<bool> poisoned_{false};
};

}  // namespace vorn::core
