/*
 * Provides a spin lock with a closed state, and the back-off that its waiters use. SpinWait
 * escalates with its call count: plain returns, then CPU pause hints, then yields for up to one
 * clock tick, then alternating yields and half-tick sleeps. LockFreeSync keeps the lock in one
 * atomic flag and the closed state in another. Acquire spins until it wins the flag or sees the
 * lock closed, and Guard gives the flag back on release.
 */
#include "common/logger/lock_free_sync.h"

#include <sched.h>
#include <time.h>
#include <unistd.h>

#include <limits>

namespace common::concurrent {
namespace {

uint32_t QueryProcessorCount() noexcept {
    const long online = ::sysconf(_SC_NPROCESSORS_ONLN);
    if (online <= 0) {
        return 1;
    }
    if (static_cast<unsigned long>(online) >= std::numeric_limits<uint32_t>::max()) {
        return std::numeric_limits<uint32_t>::max();
    }
    return static_cast<uint32_t>(online);
}

// Computed during static initialisation; 0 until then, in which case SpinOnce asks itself.
const uint32_t gProcessorCount = QueryProcessorCount();

// Length of one clock tick in nanoseconds, or 0 when the rate is unknown.
int64_t ClockTickNs() noexcept {
    const long rate = ::sysconf(_SC_CLK_TCK);
    if (rate <= 0) {
        return 0;
    }
    // Rounds up: at 100 ticks per second, 999,999,999 / 100 + 1 gives 10,000,000 ns; at 3 ticks
    // per second it gives 333,333,334.
    return 999'999'999 / rate + 1;
}

void PauseInstruction() noexcept {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#elif defined(__aarch64__)
    asm volatile("yield" ::: "memory");
#else
    std::atomic_signal_fence(std::memory_order_seq_cst);
#endif
}

}  // namespace

void SpinWait::SpinOnce() { SpinOnce(gProcessorCount != 0 ? gProcessorCount : QueryProcessorCount()); }

void SpinWait::SpinOnce(uint32_t processorCount) {
    // A counter of 0 marks a fresh SpinWait. On several processors the counter walks 0..7 as plain
    // returns and 8..31 with pause hints, and at 32 timing starts.
    if (counter_ == 0) {
        if (processorCount >= std::numeric_limits<uint32_t>::max()) {
            counter_ = 1;
            return;
        }
        // On one processor spinning only delays the holder: start yielding at once.
        counter_ = processorCount <= 1 ? 32 : 0;
    }

    if (counter_ < 8) {
        ++counter_;
        return;
    }
    if (counter_ < 32) {
        PauseInstruction();
        ++counter_;
        return;
    }
    if (counter_ == 32) {
        const int64_t tick = ClockTickNs();
        // When the tick rate is unknown, one tick is taken as 10 ms.
        tickNs_ = tick != 0 ? tick : 10'000'000;
        timespec now{};
        ::clock_gettime(CLOCK_MONOTONIC_RAW, &now);
        startSec_ = now.tv_sec;
        startNsec_ = now.tv_nsec;
        ++counter_;
        return;
    }
    if (tickNs_ != 0) {
        timespec now{};
        ::clock_gettime(CLOCK_MONOTONIC_RAW, &now);
        const int64_t seconds = now.tv_sec - startSec_;
        const int64_t nanoseconds = now.tv_nsec - startNsec_;
        const int64_t elapsed = seconds * 1'000'000'000 + nanoseconds;
        // Keeps yielding while less than one tick, and never more than one second, has passed
        // since counter 32.
        if (elapsed < 1'000'000'000 && elapsed < tickNs_) {
            ::sched_yield();
            ++counter_;
            return;
        }
        tickNs_ = 0;
        // The window has just closed: sleep now, whatever the parity.
        const int64_t tick = ClockTickNs();
        const timespec halfTick{0, tick != 0 ? static_cast<long>(tick / 2) : 5'000'000L};
        ::nanosleep(&halfTick, nullptr);
        ++counter_;
        return;
    }
    // After the window, odd counts yield and even counts sleep half a tick, or 5 ms when the rate
    // is unknown.
    if (counter_ % 2 == 1) {
        ::sched_yield();
    } else {
        const int64_t tick = ClockTickNs();
        const timespec halfTick{0, tick != 0 ? static_cast<long>(tick / 2) : 5'000'000L};
        ::nanosleep(&halfTick, nullptr);
    }
    ++counter_;
}

// The moved-from guard is left with no lock and releases nothing.
LockFreeSync::Guard::Guard(Guard&& other) noexcept : lock_(other.lock_), owned_(other.owned_) {
    other.lock_ = nullptr;
    other.owned_ = false;
}

LockFreeSync::Guard& LockFreeSync::Guard::operator=(Guard&& other) noexcept {
    if (this != &other) {
        // The flag this guard held is returned before it takes over the other one's.
        Release();
        lock_ = other.lock_;
        owned_ = other.owned_;
        other.lock_ = nullptr;
        other.owned_ = false;
    }
    return *this;
}

LockFreeSync::Guard::~Guard() { Release(); }

void LockFreeSync::Guard::Release() noexcept {
    if (lock_ != nullptr) {
        // lock_ is cleared, so a second Release or the destructor does nothing.
        lock_->locked_.exchange(false);
        lock_ = nullptr;
    }
    owned_ = false;
}

LockFreeSync::Guard LockFreeSync::Acquire() {
    SpinWait spinWait;
    for (;;) {
        bool expected = false;
        if (locked_.compare_exchange_strong(expected, true)) {
            if (closed_.load()) {
                // Closed while we were waiting: hand the flag back, the lock is no one's any more.
                locked_.exchange(false);
                return Guard();
            }
            return Guard(this);
        }
        // A closed lock ends the wait even while another thread holds the flag, so waiters stop
        // once shutdown has begun.
        if (closed_.load()) {
            return Guard();
        }
        spinWait.SpinOnce();
    }
}

// A single attempt with no back-off; an empty guard means the lock was busy or closed.
LockFreeSync::Guard LockFreeSync::TryAcquire() {
    bool expected = false;
    if (locked_.compare_exchange_strong(expected, true)) {
        if (closed_.load()) {
            locked_.exchange(false);
            return Guard();
        }
        return Guard(this);
    }
    return Guard();
}

LockFreeSync::Guard LockFreeSync::AcquireAndClose() {
    // closed_ is set while the flag is held, so the returned guard still owns the lock, and every
    // acquire after that returns an empty guard. If the lock was already closed, this guard is
    // empty too.
    Guard guard = Acquire();
    closed_.exchange(true);
    return guard;
}

}  // namespace common::concurrent
