#pragma once

#include <kcx/completion.h>
#include <kcx/fixed_buffer.h>
#include <kcx/readonly_buffer.h>
#include <kcx/stream_interface.h>

#include <boost/asio/steady_timer.hpp>

#include <atomic>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>

namespace kcx {

class CancellationObject;

// What every stream shares: the servant, the two time-outs, the partial-read
// flag and the exact-read algorithms.
class AbstractStream : public StreamInterface {
public:
    explicit AbstractStream(ServantInterface* servant);

    ServantInterface* GetServant() const override { return servant_; }
    const std::shared_ptr<LoggerInterface>& GetLogger() const override;
    void SetReadTimeout(std::uint32_t milliseconds) override;
    std::uint32_t GetReadTimeout() const override;
    void SetWriteTimeout(std::uint32_t milliseconds) override;
    std::uint32_t GetWriteTimeout() const override;
    // Repeats ReadAsync until `count` bytes arrived; a read of 0 bytes before
    // that completes with IoDeviceEndError. A count of 0 completes with 0.
    void ReadAsyncExactly(void* data, std::size_t count, Handler handler) override;
    bool IsPartialReadEnabled() const override { return partialRead_.load(); }
    void SetPartialReadEnabled(bool enabled) override { partialRead_.store(enabled); }

    // One pending read or write of a stream.
    class AbstractOperationContext {
    public:
        AbstractOperationContext(std::string name, ServantInterface* servant, Handler handler);
        virtual ~AbstractOperationContext();
        AbstractOperationContext(const AbstractOperationContext&) = delete;
        AbstractOperationContext& operator=(const AbstractOperationContext&) = delete;

        // Set by whichever of completion and time-out runs first.
        bool fulfilled = false;
        boost::asio::steady_timer timer;
        Handler handler;
        std::shared_ptr<CancellationObject> cancellation;
        std::string name;
        ServantInterface* servant;
        std::uint64_t number;
    };

    class ReadContext : public AbstractOperationContext {
    public:
        ReadContext(std::string name, ServantInterface* servant, Handler handler, void* data, std::size_t count)
            : AbstractOperationContext(std::move(name), servant, std::move(handler)),
              buffer(data, count) {}
        FixedBuffer buffer;
    };

    class WriteContext : public AbstractOperationContext {
    public:
        WriteContext(std::string name, ServantInterface* servant, Handler handler, const void* data, std::size_t count)
            : AbstractOperationContext(std::move(name), servant, std::move(handler)),
              buffer(data, count) {}
        ReadonlyBuffer buffer;
    };

protected:
    std::int64_t GetReadTimeoutNs() const { return readTimeoutNs_.load(); }
    std::int64_t GetWriteTimeoutNs() const { return writeTimeoutNs_.load(); }

private:
    ServantInterface* const servant_;
    std::atomic<std::int64_t> readTimeoutNs_{0};
    std::atomic<std::int64_t> writeTimeoutNs_{0};
    std::atomic<bool> partialRead_{false};
};

// Turns an asynchronous operation into a blocking one. Never wait on the
// servant's I/O thread: that thread delivers the completion.
//
// The promise is made when the handler is requested: an operation that completes at
// once never asks for it, and an unused promise would throw broken_promise inside its
// destructor.
template <class T>
class CompletionWaiter {
public:
    // The handler moves its result (value or error) into the waiter; it may be
    // taken once.
    CompletionHandler<T> GetHandler() {
        if (future_.valid()) {
            KCX_THROW(std::runtime_error("The handler has already been requested."));
        }
        auto promise = std::make_shared<boost::promise<T>>();
        future_ = promise->get_future();
        return [promise = std::move(promise)](boost::future<T> result) {
            if (result.has_exception()) {
                promise->set_exception(result.get_exception_ptr());
                return;
            }
            try {
                if constexpr (std::is_void_v<T>) {
                    result.get();
                    promise->set_value();
                } else {
                    promise->set_value(result.get());
                }
            } catch (...) {
                promise->set_exception(boost::current_exception());
            }
        };
    }

    // Blocks until the handler has run; returns its value or rethrows its error.
    T Wait() {
        if (!future_.valid()) {
            KCX_THROW(std::logic_error("Nothing to wait for: the handler was never requested."));
        }
        return future_.get();
    }

private:
    boost::future<T> future_;
};

}  // namespace kcx
