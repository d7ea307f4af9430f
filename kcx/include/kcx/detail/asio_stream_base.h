#pragma once

#include <kcx/abstract_stream.h>

#include <boost/asio/io_context.hpp>
#include <boost/asio/strand.hpp>
#include <boost/system/error_code.hpp>

#include <memory>
#include <mutex>

namespace kcx {

// Reads and writes of the stream contract over a Boost.Asio socket: one
// pending operation per direction, whole-buffer transfers on a strand,
// time-outs, and the sticky read-end and write-broken flags. Handlers are
// always called from a job posted to the servant's I/O context, never under
// the stream mutex. Member definitions live in the library (instantiated for
// the Unix-domain socket).
template <class TAsioStream>
class AsioStreamBase : public AbstractStream {
public:
    explicit AsioStreamBase(ServantInterface* servant);
    ~AsioStreamBase() override;

    // Blocking forms; never on the servant's I/O thread.
    std::size_t Read(void* data, std::size_t count) override;
    std::size_t Write(const void* data, std::size_t count) override;
    const std::shared_ptr<LoggerInterface>& GetLogger() const override;
    bool IsOpened() const override;
    void ReadAsync(void* data, std::size_t count, Handler handler) override;
    void WriteAsync(const void* data, std::size_t count, Handler handler) override;
    std::size_t TryWriteNow(const void* data, std::size_t count) override;
    bool IsExtendedProtocol() const override { return false; }

    virtual TAsioStream& GetSocket() = 0;
    virtual bool IsOpenedNoLock() const = 0;
    // Aborts every pending socket operation.
    virtual void CancelNoLock() = 0;
    virtual std::shared_ptr<AsioStreamBase> GetSharedSelf() = 0;

protected:
    using Strand = boost::asio::strand<boost::asio::io_context::executor_type>;

    void OnReadComplete(const boost::system::error_code& error, std::size_t total,
                        const std::shared_ptr<ReadContext>& context);
    void OnWriteComplete(const boost::system::error_code& error, std::size_t total,
                         const std::shared_ptr<WriteContext>& context);
    // A read's or write's timer expired: the operation fails with a time-out unless it completed.
    template <class TContext>
    void OnTimeout(const char* operation, const boost::system::error_code& error,
                   const std::shared_ptr<TContext>& context, std::shared_ptr<TContext>& pending);

    // Only the socket class clears the flags (when it opens again).
    void ResetFlagsNoLock() {
        readEnded_ = false;
        writeBroken_ = false;
    }
    bool IsWriteBrokenNoLock() const { return writeBroken_; }
    Strand& GetStrand() { return strand_; }

    mutable std::mutex mutex_;

private:
    Strand strand_;
    std::shared_ptr<ReadContext> pendingRead_;
    std::shared_ptr<WriteContext> pendingWrite_;
    bool readEnded_ = false;
    bool writeBroken_ = false;
};

}  // namespace kcx
