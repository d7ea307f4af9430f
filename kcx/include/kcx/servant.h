#pragma once

#include <functional>
#include <memory>
#include <thread>

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>

#include <kcx/exceptions.h>
#include <kcx/executor_pool.h>
#include <kcx/servant_interface.h>

namespace kcx {

// One I/O thread for every socket completion and timer, and a pool of executor
// threads for served calls.
class Servant : public ServantInterface {
public:
    static constexpr unsigned kMinExecutorsPoolSize = 2;

    explicit Servant(unsigned executorsPoolSize);
    Servant(unsigned executorsPoolSize, const std::function<void()>& threadInit);
    ~Servant() override;

    Servant(const Servant&) = delete;
    Servant& operator=(const Servant&) = delete;

    boost::asio::io_context& GetIoContext() override;
    // The executor threads are a pool of our own (see GetExecutorPool); this accessor of
    // the interface has nothing to return and throws std::logic_error.
    boost::executors::basic_thread_pool& GetExecutor() override;
    ExecutorPool& GetExecutorPool();
    const std::shared_ptr<LoggerInterface>& GetLogger() const override;
    void SetLogger(std::shared_ptr<LoggerInterface> logger) override;

    // Lets the executors finish what is queued, then ends the I/O thread at once,
    // whatever I/O is still pending. Not from one of the servant's own threads.
    void Stop() override;

private:
    using WorkGuard = boost::asio::executor_work_guard<boost::asio::io_context::executor_type>;

    void StopExecutors();

    boost::asio::io_context ioContext_;
    std::unique_ptr<WorkGuard> workGuard_;
    std::thread ioThread_;
    std::unique_ptr<ExecutorPool> executor_;
    std::shared_ptr<LoggerInterface> logger_;
    bool stopped_ = false;
};

// Queues a task on the servant's executor threads; throws when the pool is closed or
// the servant has no executor pool of its own.
void SubmitToExecutor(ServantInterface& servant, ExecutorPool::Task task);

}  // namespace kcx
