#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace kcx {

// The servant's executor threads: one first-in, first-out queue served by a fixed
// number of workers. A task must catch its own errors.
class ExecutorPool {
public:
    using Task = std::function<void()>;

    // Each worker runs `threadInit` once before it takes its first task.
    ExecutorPool(unsigned threadCount, const std::function<void()>& threadInit);
    // Closes the queue and waits for the workers.
    ~ExecutorPool();

    ExecutorPool(const ExecutorPool&) = delete;
    ExecutorPool& operator=(const ExecutorPool&) = delete;

    // std::runtime_error "The executor pool is closed." once the pool is closed.
    void submit(Task task);
    // Accepts nothing new; the workers still run what is queued, then end.
    void close();
    bool closed() const;
    // Waits for every worker to end (call after close; not from a worker).
    void join();

private:
    void Work(const std::function<void()>& threadInit);

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Task> queue_;
    bool closed_ = false;
    std::vector<std::thread> threads_;
};

}  // namespace kcx
