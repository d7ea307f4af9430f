/*
 * Tests LockFreeSync, a lock whose acquisitions return a Guard that reports whether it owns the
 * lock and can release it. The tests cover mutual exclusion under contention, closing the lock for
 * good, guards that own nothing or were moved from, and a waiter that gives up when the lock
 * closes under it. They also check SpinWait, a step counter that spins first and then yields and
 * sleeps, for one and for eight processors.
 */
#include "common/logger/lock_free_sync.h"

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace {

using common::concurrent::LockFreeSync;
using common::concurrent::SpinWait;

TEST(LockFreeSyncTest, ThreadsNeverHoldTheLockTogether) {
    LockFreeSync lock;
    constexpr int kThreads = 8;
    constexpr int kRounds = 20'000;
    long counter = 0;  // deliberately not atomic: the lock alone protects it
    // inside counts the threads in the critical section at the same moment.
    std::atomic<int> inside{0};
    std::atomic<bool> overlapped{false};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < kRounds; ++i) {
                const auto guard = lock.Acquire();
                // An ASSERT failure here returns only from this thread's lambda, which ends its
                // loop without stopping the other threads.
                ASSERT_TRUE(guard.Owned());
                // fetch_add returns the count from before this thread entered, so any nonzero
                // value means another thread held the lock at the same time.
                if (inside.fetch_add(1) != 0) {
                    overlapped = true;
                }
                ++counter;
                inside.fetch_sub(1);
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    EXPECT_FALSE(overlapped.load());
    // A single lost increment of the unprotected counter would leave it below 8 × 20,000 =
    // 160,000.
    EXPECT_EQ(counter, long{kThreads} * kRounds);
}

TEST(LockFreeSyncTest, ClosingIsForGood) {
    LockFreeSync lock;
    {
        const auto guard = lock.AcquireAndClose();
        EXPECT_TRUE(guard.Owned());
        EXPECT_TRUE(lock.IsClosed());
    }
    // Once the lock is closed, every way of acquiring it is refused, including TryAcquire and a
    // second AcquireAndClose.
    EXPECT_FALSE(lock.Acquire().Owned());
    EXPECT_FALSE(lock.TryAcquire().Owned());
    EXPECT_FALSE(lock.AcquireAndClose().Owned());
    EXPECT_FALSE(lock.Acquire().Owned()) << "a refused acquisition must not leave the lock taken";
}

TEST(LockFreeSyncTest, NonOwningAndMovedFromGuardsReleaseNothing) {
    LockFreeSync lock;
    auto held = lock.Acquire();
    ASSERT_TRUE(held.Owned());
    {
        // TryAcquire does not wait: while held owns the lock, it returns a guard that owns
        // nothing.
        const auto refused = lock.TryAcquire();
        EXPECT_FALSE(refused.Owned());
    }
    EXPECT_FALSE(lock.TryAcquire().Owned()) << "destroying a refused guard released the holder's lock";

    // The move hands ownership to moved, so the Release call on held below must leave the lock
    // taken.
    LockFreeSync::Guard moved = std::move(held);
    EXPECT_TRUE(moved.Owned());
    EXPECT_FALSE(held.Owned());  // NOLINT(bugprone-use-after-move): the point of the test
    held.Release();
    EXPECT_FALSE(lock.TryAcquire().Owned()) << "the moved-from guard released the lock";
    moved.Release();
    EXPECT_TRUE(lock.TryAcquire().Owned());
}

// Closes the lock without taking it, so that the test can close it while holding it.
class ClosableWhileHeld : public LockFreeSync {
public:
    // With skipAcquire set, Acquire returns an empty Guard instead of waiting for the lock that
    // the test already holds.
    Guard Acquire() override { return skipAcquire ? Guard() : LockFreeSync::Acquire(); }
    bool skipAcquire = false;
};

TEST(LockFreeSyncTest, ThreadSpinningWhileTheLockClosesGivesUp) {
    ClosableWhileHeld lock;
    auto held = lock.Acquire();
    ASSERT_TRUE(held.Owned());

    std::atomic<bool> started{false};
    std::atomic<bool> done{false};
    bool ownedByWaiter = true;
    std::thread waiter([&] {
        started = true;
        // The waiter names the base Acquire, so the override and its flag never apply to it, and
        // it blocks on the lock held by the main thread.
        ownedByWaiter = lock.LockFreeSync::Acquire().Owned();
        done = true;
    });
    while (!started) {
        std::this_thread::yield();
    }
    // The pause gives the waiter time to reach its wait before the check that it is still blocked.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(done.load()) << "the waiter got past a held lock";

    lock.skipAcquire = true;
    // The lock is closed while held still owns it, and the blocked waiter must notice this and
    // return without ownership.
    EXPECT_FALSE(lock.AcquireAndClose().Owned());
    waiter.join();  // returns although the lock is still held
    EXPECT_FALSE(ownedByWaiter);
    held.Release();
    lock.skipAcquire = false;
    EXPECT_FALSE(lock.Acquire().Owned());
}

TEST(SpinWaitTest, OneProcessorStartsYieldingAtOnce) {
    SpinWait wait;
    // With one processor, the first step moves the counter to 33, past the 32 spinning steps, so
    // yielding starts at once.
    wait.SpinOnce(1);
    EXPECT_EQ(wait.Counter(), 33u);
    EXPECT_TRUE(wait.IsYieldWindowOpen());
}

TEST(SpinWaitTest, ManyProcessorsSpinBeforeYieldingAndThenSleep) {
    SpinWait wait;
    for (int i = 0; i < 32; ++i) {
        wait.SpinOnce(8);
        EXPECT_FALSE(wait.IsYieldWindowOpen()) << "step " << i;
    }
    EXPECT_EQ(wait.Counter(), 32u);
    wait.SpinOnce(8);
    EXPECT_TRUE(wait.IsYieldWindowOpen());

    // The window lasts one clock tick; afterwards each step yields or sleeps half a tick.
    const auto start = std::chrono::steady_clock::now();
    while (wait.IsYieldWindowOpen()) {
        wait.SpinOnce(8);
        // The five-second cap turns a yield window that never closes into a failure instead of a
        // hang.
        ASSERT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    }
    const auto before = std::chrono::steady_clock::now();
    for (int i = 0; i < 4; ++i) {
        wait.SpinOnce(8);
    }
    EXPECT_GE(std::chrono::steady_clock::now() - before, std::chrono::milliseconds(1))
        << "the closed window should sleep between yields";
}

}  // namespace
