/*
 * Tests the runners Executors hands out: the icon queue, which runs tasks in order on its named
 * thread, and the cpu pool. It also tests TaskGroup, which starts tasks on a runner and can drop
 * or wait for only its own tasks. Promises hold a runner's threads busy so that later tasks stay
 * queued. A weak_ptr watching a shared_ptr moved into a task tells a dropped task, whose captures
 * are destroyed without it running, from one that ran. waitUntil polls with yield, so a test that
 * fails ends after ten seconds instead of hanging.
 */
#include "base/Executors.h"

#include <gtest/gtest.h>

#include <QThread>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

using namespace pigmo;
using namespace std::chrono_literals;

namespace {

// Waits until `done` holds, at most ten seconds; whether it held.
template <class Condition>
bool waitUntil(Condition done)
{
    // The deadline is fixed once, so the ten seconds count from the call, not from each check.
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::yield();
    }
    return true;
}

} // namespace

TEST(ExecutorsTest, TheIconQueueRunsItsTasksInOrderOnOneNamedThread)
{
    Executors executors;
    TaskGroup group(executors.iconQueue());
    std::mutex mutex;
    std::vector<int> order;
    std::vector<QString> threadNames;
    for (int i = 0; i < 50; ++i) {
        // Each task records its index and its thread's name under the mutex. i is captured by
        // value, so each task keeps its own number.
        group.start([&, i] {
            const std::lock_guard lock(mutex);
            order.push_back(i);
            threadNames.push_back(QThread::currentThread()->objectName());
        });
    }
    // All 50 tasks must have finished before the vectors are read, so none still writes to them.
    ASSERT_TRUE(group.waitForDone(10000));
    ASSERT_EQ(order.size(), 50U);
    for (int i = 0; i < 50; ++i) {
        EXPECT_EQ(order[std::size_t(i)], i);
        EXPECT_EQ(threadNames[std::size_t(i)], QStringLiteral("pigmo.icons"));
    }
}

TEST(ExecutorsTest, AGroupDropsAndWaitsForItsOwnTasksOnly)
{
    Executors executors;
    TaskGroup mine(executors.iconQueue());
    TaskGroup other(executors.iconQueue());
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::atomic<bool> blocking{false};
    std::atomic<bool> droppedRan{false};
    std::atomic<bool> otherRan{false};
    // This task occupies the icon queue until release is set, so every task queued after it stays
    // pending.
    other.start([&] {
        blocking = true;
        released.wait();
    });
    // Only once the blocking task is running is the queue known to be busy; otherwise the next
    // tasks could start before dropPending.
    ASSERT_TRUE(waitUntil([&] { return blocking.load(); }));
    auto captured = std::make_shared<int>(0);
    const std::weak_ptr<int> watch = captured;
    // The shared_ptr is moved into the task, so the task holds its only owner, and watch expires
    // exactly when the task object is destroyed.
    mine.start([&droppedRan, captured = std::move(captured)] { droppedRan = true; });
    other.start([&] { otherRan = true; });

    // Only mine's queued task is dropped. other's queued task survives and runs after release, as
    // the last checks show.
    mine.dropPending();
    EXPECT_TRUE(watch.expired());     // the dropped task's captures are gone at once
    EXPECT_TRUE(mine.waitForDone(0)); // not held up by the other group's blocked task
    EXPECT_FALSE(other.waitForDone(0));
    release.set_value();
    ASSERT_TRUE(other.waitForDone(10000));
    EXPECT_FALSE(droppedRan);
    EXPECT_TRUE(otherRan);
}

// Shutting down with work pending: the icon queue's queued task runs to its end, and only then does the CPU
// pool drop what has not started (here a task queued behind busy threads).
TEST(ExecutorsTest, ShutdownRunsTheQueuedWritesThenDropsTheDrawingsNotStarted)
{
    Executors executors;
    std::promise<void> releaseQueue;
    std::shared_future<void> queueReleased = releaseQueue.get_future().share();
    std::promise<void> releaseDrawings;
    std::shared_future<void> drawingsReleased = releaseDrawings.get_future().share();
    std::atomic<bool> queuedWriteRan{false};
    std::atomic<bool> drawingKeptForTheWrite{false};
    std::atomic<bool> pendingDrawingRan{false};
    std::atomic<int> busyDrawings{0};

    std::weak_ptr<int> pendingDrawing;
    // This first task blocks until releaseQueue, so the second is still queued when shutdown
    // begins.
    executors.iconQueue().start([queueReleased] { queueReleased.wait(); });
    executors.iconQueue().start([&] {
        queuedWriteRan = true;
        drawingKeptForTheWrite = !pendingDrawing.expired();
    });
    // One blocking task per pool thread fills the pool, so the task started after them can only
    // wait in the pool's queue.
    const int drawingThreads = executors.cpu().maxThreadCount();
    for (int i = 0; i < drawingThreads; ++i) {
        executors.cpu().start([&busyDrawings, drawingsReleased] {
            ++busyDrawings;
            drawingsReleased.wait();
        });
    }
    ASSERT_TRUE(waitUntil([&] { return busyDrawings.load() == drawingThreads; }));
    auto captured = std::make_shared<int>(0);
    pendingDrawing = captured;
    executors.cpu().start([&pendingDrawingRan, captured = std::move(captured)] { pendingDrawingRan = true; });

    // shutdown runs on its own thread because it blocks until the queue's tasks end, and those
    // stay blocked until releaseQueue below.
    std::thread shuttingDown([&] { executors.shutdown(); });
    releaseQueue.set_value();
    ASSERT_TRUE(waitUntil([&] { return pendingDrawing.expired(); })); // dropped once the queue ended
    EXPECT_TRUE(queuedWriteRan);
    // This shows the order: the pending cpu task was still held when the queued write ran, so the
    // pool drops unstarted work only after the queue has finished.
    EXPECT_TRUE(drawingKeptForTheWrite);
    releaseDrawings.set_value();
    // The join comes after the busy cpu tasks are released, since shutdown waits for them. The
    // pending task never ran, and no pool thread is left active.
    shuttingDown.join();
    EXPECT_FALSE(pendingDrawingRan);
    EXPECT_EQ(executors.cpu().activeThreadCount(), 0);
}
