#pragma once
// The worker pool of the application: tasks run on a fixed set of threads,
// never on the event-loop thread, and nobody waits for them.

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace vorn::fw {

class WorkerPool {
public:
    // The threads start with the first task.
    explicit WorkerPool(std::size_t threads);
    // Lets the tasks already started finish, drops the queued ones and joins
    // the threads. The application's pool lives until the process ends, so
    // a task that never ends (a stalled download) never delays the exit.
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    void spawn(std::function<void()> task);

private:
    void work();

    const std::size_t size_;
    std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<std::function<void()>> queue_;
    std::vector<std::thread> threads_;
    bool stopping_ = false;
};

}  // namespace vorn::fw
