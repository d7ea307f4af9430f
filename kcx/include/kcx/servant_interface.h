#pragma once

#include <memory>

namespace boost::asio {
class io_context;
}
namespace boost::executors {
class basic_thread_pool;
}

namespace kcx {

class LoggerInterface;

// Owner of the framework's threads: one I/O thread that runs the I/O context
// for the servant's whole life, and the executor pool.
class ServantInterface {
public:
    virtual ~ServantInterface() = default;
    virtual boost::asio::io_context& GetIoContext() = 0;
    virtual boost::executors::basic_thread_pool& GetExecutor() = 0;
    // Empty while no logger has been set.
    virtual const std::shared_ptr<LoggerInterface>& GetLogger() const = 0;
    virtual void SetLogger(std::shared_ptr<LoggerInterface> logger) = 0;
    virtual void Stop() = 0;
};

}  // namespace kcx
