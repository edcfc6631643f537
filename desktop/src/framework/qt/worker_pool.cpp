/*
 * Runs tasks on at most size_ threads sharing one queue under mutex_. spawn queues a task and
 * starts one more thread per task until the limit is reached. Idle workers wait on ready_.
 * Destruction sets stopping_, clears the queue and joins every thread.
 */
#include "framework/qt/worker_pool.h"

#include <cstdio>
#include <exception>

namespace vorn::fw {

// Zero is raised to one, so a queued task always gets a worker.
WorkerPool::WorkerPool(std::size_t threads) : size_(threads == 0 ? 1 : threads) {}

WorkerPool::~WorkerPool() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        queue_.clear();
    }
    ready_.notify_all();
    for (std::thread& thread : threads_) thread.join();
}

void WorkerPool::spawn(std::function<void()> task) {
    if (!task) return;
    {
        std::lock_guard lock(mutex_);
        if (stopping_) return;
        queue_.push_back(std::move(task));
        if (threads_.size() < size_) threads_.emplace_back([this] { work(); });
    }
    ready_.notify_one();
}

void WorkerPool::work() {
    for (;;) {
        std::function<void()> task;
        {
            std::unique_lock lock(mutex_);
            ready_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
            // Checked before the queue, so a stopping pool starts no further task even if one is
            // still queued.
            if (stopping_) return;
            task = std::move(queue_.front());
            queue_.pop_front();
        }
        // A task that throws ends itself, not the process; the shell's
        // poisonable locks record what it left behind.
        try {
            task();
        } catch (const std::exception& error) {
            std::fprintf(stderr, "tâche interrompue : %s\n", error.what());
        } catch (...) {
            std::fprintf(stderr, "tâche interrompue\n");
        }
    }
}

}  // namespace vorn::fw
