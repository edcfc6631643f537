// The framework's worker pool.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>

#include "framework/qt/worker_pool.h"

namespace vorn::test {
namespace {

// Counts down to zero and wakes the waiters. wait gives up after 10 s and returns false, so a
// stuck pool fails a test instead of hanging it.
struct Latch {
    std::mutex mutex;
    std::condition_variable done;
    int remaining;
    explicit Latch(int count) : remaining(count) {}
    void count_down() {
        std::lock_guard lock(mutex);
        if (--remaining == 0) done.notify_all();
    }
    bool wait() {
        std::unique_lock lock(mutex);
        return done.wait_for(lock, std::chrono::seconds(10), [this] { return remaining == 0; });
    }
};

// Fifty tasks on a pool of three threads. None may run on the test's thread, and no more than
// three distinct threads may appear.
TEST(WorkerPoolTest, RunsEveryTaskOffTheCallingThread) {
    fw::WorkerPool pool(3);
    Latch latch(50);
    std::mutex mutex;
    std::set<std::thread::id> threads;
    for (int i = 0; i < 50; ++i) {
        pool.spawn([&] {
            {
                std::lock_guard lock(mutex);
                threads.insert(std::this_thread::get_id());
            }
            latch.count_down();
        });
    }
    ASSERT_TRUE(latch.wait());
    EXPECT_EQ(threads.count(std::this_thread::get_id()), 0u);
    EXPECT_LE(threads.size(), 3u);
}

TEST(WorkerPoolTest, TasksRunSideBySide) {
    // Two tasks that each wait for the other finish only on two threads.
    fw::WorkerPool pool(2);
    Latch both(2);
    Latch finished(2);
    for (int i = 0; i < 2; ++i) {
        pool.spawn([&] {
            both.count_down();
            // If the pool ran the tasks one after the other, the first task's wait would time out
            // after 10 s and `finished` would never reach zero.
            if (both.wait()) finished.count_down();
        });
    }
    EXPECT_TRUE(finished.wait());
}

// The pool has a single thread, so the third task runs only if that worker survives both a
// standard exception and a thrown int.
TEST(WorkerPoolTest, ThrowingTaskLeavesThePoolWorking) {
    fw::WorkerPool pool(1);
    Latch latch(1);
    pool.spawn([] { throw std::runtime_error("échec de la tâche"); });
    pool.spawn([] { throw 42; });
    pool.spawn([&] { latch.count_down(); });
    EXPECT_TRUE(latch.wait());
}

TEST(WorkerPoolTest, DestructionDropsQueuedTasks) {
    std::atomic<int> ran{0};
    {
        fw::WorkerPool pool(1);
        Latch started(1);
        std::atomic<bool> release{false};
        pool.spawn([&] {
            started.count_down();
            while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(1));
            ++ran;
        });
        ASSERT_TRUE(started.wait());
        for (int i = 0; i < 5; ++i) pool.spawn([&] { ++ran; });
        std::thread releaser([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            release = true;
        });
        // Detached, so the pool's destructor starts while the first task is still spinning. The
        // expected count of 1 requires the destructor to let that task finish and never start the
        // queued ones.
        releaser.detach();
    }
    // The running task finished; the queued ones never started.
    EXPECT_EQ(ran.load(), 1);
}

}  // namespace
}  // namespace vorn::test
