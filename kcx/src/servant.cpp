#include <kcx/servant.h>

#include <stdexcept>

#include <boost/asio/post.hpp>
#include <boost/throw_exception.hpp>

#include <kcx/detail/log.h>

namespace kcx {

Servant::Servant(unsigned executorsPoolSize) : Servant(executorsPoolSize, [] {}) {}

Servant::Servant(unsigned executorsPoolSize, const std::function<void()>& threadInit) {
    if (executorsPoolSize < kMinExecutorsPoolSize) {
        KCX_THROW(std::logic_error("The executor pool size cannot be less than the kMinExecutorsPoolSize value."));
    }
    workGuard_ = std::make_unique<WorkGuard>(ioContext_.get_executor());
    ioThread_ = std::thread([this, init = threadInit] {
        if (init) {
            init();
        }
        try {
            ioContext_.run();
        } catch (const ServantHardStop&) {
        }
    });
    try {
        executor_ = std::make_unique<ExecutorPool>(executorsPoolSize, threadInit);
    } catch (...) {
        workGuard_.reset();
        boost::asio::post(ioContext_, [] { throw ServantHardStop(); });
        ioThread_.join();
        throw;
    }
}

Servant::~Servant() {
    if (!stopped_) {
        KCX_LOG(logger_, log_level::kDebug, "servant", "stopping servant");
        // Executors first: a served call may still need the I/O thread to finish.
        StopExecutors();
        workGuard_.reset();
        if (ioThread_.joinable()) {
            ioThread_.join();
        }
        stopped_ = true;
    }
    logger_.reset();
    executor_.reset();
}

boost::asio::io_context& Servant::GetIoContext() { return ioContext_; }

boost::executors::basic_thread_pool& Servant::GetExecutor() {
    KCX_THROW(std::logic_error("The servant's executors are reached through GetExecutorPool."));
}

ExecutorPool& Servant::GetExecutorPool() { return *executor_; }

void SubmitToExecutor(ServantInterface& servant, ExecutorPool::Task task) {
    auto* own = dynamic_cast<Servant*>(&servant);
    if (own == nullptr) {
        KCX_THROW(std::logic_error("The servant has no executor pool."));
    }
    own->GetExecutorPool().submit(std::move(task));
}

const std::shared_ptr<LoggerInterface>& Servant::GetLogger() const { return logger_; }

void Servant::SetLogger(std::shared_ptr<LoggerInterface> logger) { logger_ = std::move(logger); }

void Servant::StopExecutors() {
    if (executor_) {
        executor_->close();
        executor_->join();
    }
}

void Servant::Stop() {
    if (stopped_) {
        return;
    }
    // The executors go first: a served call that is still running may hold the last
    // reference to an endpoint, whose destruction waits for the I/O thread.
    StopExecutors();
    boost::asio::post(ioContext_, [] { throw ServantHardStop(); });
    if (ioThread_.joinable()) {
        ioThread_.join();
    }
    // Marks the context as no longer run, so that nothing waits for it any more.
    ioContext_.stop();
    workGuard_.reset();
    stopped_ = true;
}

}  // namespace kcx
