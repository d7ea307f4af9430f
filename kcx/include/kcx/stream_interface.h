#pragma once

#include <kcx/completion.h>
#include <kcx/detail/io_device_interface.h>

#include <cstdint>
#include <memory>
#include <string>

namespace kcx {

class ServantInterface;
class LoggerInterface;

// The stream contract of the socket stream and of the virtual streams: at
// most one pending read and one pending write, time-outs in milliseconds
// (0 = none). Every asynchronous call that does not throw completes its
// handler exactly once, later, as a rule on the servant's I/O thread.
// The blocking forms (Read, ReadExactly, Write) must not run on that thread.
class StreamInterface : public IoDeviceInterface {
public:
    using Handler = CompletionHandler<std::size_t>;

    virtual ServantInterface* GetServant() const = 0;
    virtual const std::shared_ptr<LoggerInterface>& GetLogger() const = 0;
    virtual bool IsOpened() const = 0;
    // Pending operations end with IoStreamOperationAbortError.
    virtual void Close() = 0;
    // Ends pending operations with IoStreamOperationAbortError; the stream stays open.
    virtual void Cancel() = 0;
    virtual void SetReadTimeout(std::uint32_t milliseconds) = 0;
    virtual std::uint32_t GetReadTimeout() const = 0;
    virtual void SetWriteTimeout(std::uint32_t milliseconds) = 0;
    virtual std::uint32_t GetWriteTimeout() const = 0;
    // `data` must stay valid and untouched until the handler has run.
    virtual void ReadAsync(void* data, std::size_t count, Handler handler) = 0;
    virtual void ReadAsyncExactly(void* data, std::size_t count, Handler handler) = 0;
    virtual void WriteAsync(const void* data, std::size_t count, Handler handler) = 0;
    // With no write pending, writes what the transport takes at once, from the calling thread,
    // without blocking and without a completion; returns how many bytes left (0 when none did,
    // or the stream has no such path). The rest is the caller's to write.
    virtual std::size_t TryWriteNow(const void* data, std::size_t count) {
        (void)data;
        (void)count;
        return 0;
    }
    virtual std::string GetName() const = 0;
    virtual bool IsExtendedProtocol() const = 0;
    virtual bool IsPartialReadEnabled() const = 0;
    virtual void SetPartialReadEnabled(bool enabled) = 0;
};

}  // namespace kcx
