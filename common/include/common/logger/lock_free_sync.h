#pragma once

#include <atomic>
#include <cstdint>

namespace common::concurrent {

// Back-off of a thread waiting for a LockFreeSync: first free retries, then pause
// instructions, then yielding for one clock tick, then alternately yielding and
// sleeping for half a tick. One object per waiting thread and acquisition.
class SpinWait {
public:
    void SpinOnce();
    // The same step as if the machine had processorCount online processors.
    void SpinOnce(uint32_t processorCount);

    uint32_t Counter() const noexcept { return counter_; }
    bool IsYieldWindowOpen() const noexcept { return tickNs_ != 0; }

private:
    int64_t startSec_ = 0;
    int64_t startNsec_ = 0;
    int64_t tickNs_ = 0;
    uint32_t counter_ = 0;
};

// A spin lock that can be closed for good: once closed, no acquisition succeeds,
// including those of threads spinning for it at that moment.
class LockFreeSync {
public:
    // Result of an acquisition; do the guarded work only when Owned() is true.
    class Guard {
    public:
        Guard() noexcept = default;
        Guard(Guard&& other) noexcept;
        Guard& operator=(Guard&& other) noexcept;
        Guard(const Guard&) = delete;
        Guard& operator=(const Guard&) = delete;
        ~Guard();

        bool Owned() const noexcept { return owned_; }
        explicit operator bool() const noexcept { return owned_; }
        void Release() noexcept;

    private:
        friend class LockFreeSync;
        explicit Guard(LockFreeSync* lock) noexcept : lock_(lock), owned_(lock != nullptr) {}

        LockFreeSync* lock_ = nullptr;
        bool owned_ = false;
    };

    LockFreeSync() = default;
    LockFreeSync(const LockFreeSync&) = delete;
    LockFreeSync& operator=(const LockFreeSync&) = delete;
    virtual ~LockFreeSync() = default;

    // Spins until the lock is obtained or found closed.
    virtual Guard Acquire();
    // One attempt.
    Guard TryAcquire();
    // Acquire, then close the lock whatever the acquisition gave.
    Guard AcquireAndClose();

    bool IsClosed() const noexcept { return closed_.load(); }

private:
    std::atomic<bool> closed_{false};
    std::atomic<bool> locked_{false};
};

}  // namespace common::concurrent
