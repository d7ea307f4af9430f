/*
 * Runs submitted tasks on a fixed set of worker threads fed from one mutex-guarded queue. Workers
 * sleep on the condition variable until a task arrives or the pool is closed. After close, submit
 * throws, but workers still drain the queued tasks before they exit, and join waits for them to
 * finish.
 */
#include <kcx/executor_pool.h>

#include <stdexcept>

#include <kcx/exceptions.h>

namespace kcx {

ExecutorPool::ExecutorPool(unsigned threadCount, const std::function<void()>& threadInit) {
    threads_.reserve(threadCount);
    try {
        for (unsigned i = 0; i < threadCount; ++i) {
            threads_.emplace_back([this, threadInit] { Work(threadInit); });
        }
    } catch (...) {
        close();
        join();
        throw;
    }
}

ExecutorPool::~ExecutorPool() {
    close();
    join();
}

void ExecutorPool::submit(Task task) {
    {
        std::lock_guard lock(mutex_);
        if (closed_) {
            KCX_THROW(std::runtime_error("The executor pool is closed."));
        }
        queue_.push_back(std::move(task));
    }
    wake_.notify_one();
}

void ExecutorPool::close() {
    {
        std::lock_guard lock(mutex_);
        closed_ = true;
    }
    wake_.notify_all();
}

bool ExecutorPool::closed() const {
    std::lock_guard lock(mutex_);
    return closed_;
}

void ExecutorPool::join() {
    for (auto& thread : threads_) {
        // Skipping the calling thread lets a task running on a worker close and join the pool
        // without trying to join its own thread, which std::thread rejects.
        if (thread.joinable() && thread.get_id() != std::this_thread::get_id()) {
            thread.join();
        }
    }
}

void ExecutorPool::Work(const std::function<void()>& threadInit) {
    if (threadInit) {
        threadInit();
    }
    for (;;) {
        Task task;
        {
            std::unique_lock lock(mutex_);
            // The predicate guards against spurious wakeups; once closed, tasks still queued are
            // run before the worker returns.
            wake_.wait(lock, [this] { return closed_ || !queue_.empty(); });
            if (queue_.empty()) {
                return;  // closed and drained
            }
            task = std::move(queue_.front());
            queue_.pop_front();
        }
        task();
    }
}

}  // namespace kcx
