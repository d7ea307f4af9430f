/*
 * Implements byte streams over an Asio socket bound to one servant's io_context, with blocking and
 * asynchronous reads and writes. Each asynchronous call is admitted under mutex_ and recorded as
 * the one pending read or write. It is then posted to a strand, where the socket work runs, and
 * may be raced by a timer on the same strand. The completion and the timeout each check and set
 * the context's fulfilled flag, so whichever runs first reports and the other is dropped. Every
 * result, refusals included, is posted to the io_context rather than run inline, and writes first
 * try a non-blocking send from the caller's thread.
 */
#include <kcx/detail/asio_stream_base.h>

#include <kcx/asio_unix_stream.h>
#include <kcx/detail/log.h>
#include <kcx/servant_interface.h>

#include <boost/asio/bind_executor.hpp>
#include <boost/asio/buffer.hpp>
#include <boost/asio/error.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/write.hpp>
#include <boost/system/system_error.hpp>

#include <sys/socket.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <stdexcept>
#include <string>

namespace kcx {

namespace {

std::string ErrorText(const boost::system::error_code& error) {
    return std::string(error.category().name()) + ":" + std::to_string(error.value());
}

// Sends what the socket takes at once, without blocking; 0 when it takes nothing or fails
// (the asynchronous write then meets the same condition and reports it).
template <class TAsioStream>
std::size_t SendNow(TAsioStream& socket, const void* data, std::size_t count) {
    for (;;) {
        // MSG_DONTWAIT keeps the call from blocking on a full buffer, and MSG_NOSIGNAL makes a
        // closed peer give EPIPE instead of raising SIGPIPE.
        const ssize_t sent = ::send(socket.native_handle(), data, count, MSG_DONTWAIT | MSG_NOSIGNAL);
        if (sent >= 0) {
            return static_cast<std::size_t>(sent);
        }
        // An interrupted call is retried, and any other error becomes 0.
        if (errno != EINTR) {
            return 0;
        }
    }
}

void RequireNotIoThread(ServantInterface* servant) {
    // The completion that a blocking call waits for is delivered by the I/O
    // thread; waiting on it there would never return.
    if (servant->GetIoContext().get_executor().running_in_this_thread()) {
        KCX_THROW(std::logic_error("A blocking stream operation cannot run on the I/O thread."));
    }
}

// The checks every read and write passes before it is taken on, in this order: an argument error
// throws; a closed stream, a stream whose direction has ended (`TEndError`) and an operation
// already pending get the handler posted its error, and false is returned.
template <class TEndError>
bool Admit(ServantInterface* servant, const void* data, std::size_t count, StreamInterface::Handler& handler,
           bool opened, bool ended, bool pending) {
    // Argument errors are thrown to the caller synchronously, before any refusal is posted.
    if (!handler) {
        KCX_THROW(std::runtime_error("The handler is empty."));
    }
    if (data == nullptr && count != 0) {
        KCX_THROW(std::invalid_argument("Invalid buffer pointer"));
    }
    boost::exception_ptr refusal;
    if (!opened) {
        refusal = KCX_ERROR_PTR(IoStreamClosedError());
    } else if (ended) {
        refusal = KCX_ERROR_PTR(TEndError());
    } else if (pending) {
        refusal = KCX_ERROR_PTR(IoStreamOperationPendingError());
    } else {
        // When the operation is admitted, the handler is left untouched so the caller can move it
        // into its context.
        return true;
    }
    // The refusal is posted rather than run inline, so the handler never runs while the caller
    // still holds mutex_.
    detail::PostCompleteWithError<std::size_t>(servant->GetIoContext(), std::move(handler), std::move(refusal));
    return false;
}

}  // namespace

template <class TAsioStream>
AsioStreamBase<TAsioStream>::AsioStreamBase(ServantInterface* servant)
    : AbstractStream(servant),
      strand_(servant->GetIoContext().get_executor()) {}

template <class TAsioStream>
AsioStreamBase<TAsioStream>::~AsioStreamBase() = default;

template <class TAsioStream>
std::size_t AsioStreamBase<TAsioStream>::Read(void* data, std::size_t count) {
    // The call blocks until the posted completion runs, which is why the I/O thread is refused
    // first.
    RequireNotIoThread(GetServant());
    CompletionWaiter<std::size_t> waiter;
    ReadAsync(data, count, waiter.GetHandler());
    return waiter.Wait();
}

template <class TAsioStream>
std::size_t AsioStreamBase<TAsioStream>::Write(const void* data, std::size_t count) {
    RequireNotIoThread(GetServant());
    CompletionWaiter<std::size_t> waiter;
    WriteAsync(data, count, waiter.GetHandler());
    return waiter.Wait();
}

template <class TAsioStream>
const std::shared_ptr<LoggerInterface>& AsioStreamBase<TAsioStream>::GetLogger() const {
    return GetServant()->GetLogger();
}

template <class TAsioStream>
bool AsioStreamBase<TAsioStream>::IsOpened() const {
    std::lock_guard lock(mutex_);
    return IsOpenedNoLock();
}

template <class TAsioStream>
void AsioStreamBase<TAsioStream>::ReadAsync(void* data, std::size_t count, Handler handler) {
    // The lock is held from admission until pendingRead_ is recorded, so two concurrent reads
    // cannot both pass the pending check.
    std::lock_guard lock(mutex_);
    if (!Admit<IoDeviceEndError>(GetServant(), data, count, handler, IsOpenedNoLock(), readEnded_,
                                 pendingRead_ != nullptr)) {
        return;
    }
    // Every callback captures self, which keeps the stream alive until the last of them has run.
    auto self = GetSharedSelf();
    auto context = std::make_shared<ReadContext>(GetName() + "::Read", GetServant(), std::move(handler), data, count);
    pendingRead_ = context;
    KCX_LOG(GetLogger(), log_level::kTrace, GetName(), "read request (count: {})", count);
    boost::asio::post(strand_, [self, context, data, count] {
        auto& socket = self->GetSocket();
        if (!socket.is_open()) {
            // Closed between the request and its start on the strand.
            self->OnReadComplete(boost::asio::error::operation_aborted, 0, context);
            return;
        }
        // async_read completes only when all count bytes have arrived or an error occurs. For
        // example, an end of stream after 10 of 32 bytes reaches OnReadComplete as eof with total
        // 10.
        boost::asio::async_read(
            socket, boost::asio::buffer(data, count),
            boost::asio::bind_executor(self->strand_,
                                       [self, context](const boost::system::error_code& error, std::size_t total) {
                                           self->OnReadComplete(error, total, context);
                                       }));
    });
    // A timeout of 0 means no timer; otherwise the timer races the read on the strand.
    if (const auto timeout = GetReadTimeoutNs(); timeout != 0) {
        context->timer.expires_after(std::chrono::nanoseconds(timeout));
        context->timer.async_wait(
            boost::asio::bind_executor(strand_, [self, context](const boost::system::error_code& error) {
                self->OnTimeout("read", error, context, self->pendingRead_);
            }));
    }
}

template <class TAsioStream>
void AsioStreamBase<TAsioStream>::WriteAsync(const void* data, std::size_t count, Handler handler) {
    std::lock_guard lock(mutex_);
    if (!Admit<IoDeviceBrokenError>(GetServant(), data, count, handler, IsOpenedNoLock(), writeBroken_,
                                    pendingWrite_ != nullptr)) {
        return;
    }
    auto& io = GetServant()->GetIoContext();
    auto self = GetSharedSelf();
    auto context = std::make_shared<WriteContext>(GetName() + "::Write", GetServant(), std::move(handler), data, count);
    KCX_LOG(GetLogger(), log_level::kTrace, GetName(), "write request (size: {})", count);
    // With no write pending, the bytes go out at once from the calling thread: a call's
    // packet then reaches the peer without first waking the I/O thread. The descriptor stays
    // valid meanwhile: Close marks the stream closed under this mutex before it closes it.
    // Only what the socket does not take (a full buffer) goes the asynchronous way; the
    // completion is posted as always.
    const std::size_t sentNow = count > 0 ? SendNow(GetSocket(), data, count) : 0;
    // Anything fully taken at once, count 0 included, completes here: no pending record and no
    // timer, and the handler receives count through the io_context.
    if (sentNow == count) {
        KCX_LOG(GetLogger(), log_level::kTrace, GetName(), "write complete (err:{}, count:{}, fulfilled: {})",
                ErrorText(boost::system::error_code()), count, context->fulfilled);
        context->fulfilled = true;
        detail::PostCompleteWithValue<std::size_t>(io, std::move(context->handler), count);
        return;
    }
    // Only the asynchronous remainder occupies the write slot; the fast path above never sets it.
    pendingWrite_ = context;
    // For example, if send took 60 of 100 bytes, the remaining 40 start at data + 60 and the
    // completion reports 60 + 40 = 100.
    const auto* rest = static_cast<const std::uint8_t*>(data) + sentNow;
    boost::asio::post(strand_, [self, context, rest, left = count - sentNow, sentNow] {
        auto& socket = self->GetSocket();
        if (!socket.is_open()) {
            self->OnWriteComplete(boost::asio::error::operation_aborted, sentNow, context);
            return;
        }
        boost::asio::async_write(
            socket, boost::asio::buffer(rest, left),
            boost::asio::bind_executor(
                self->strand_, [self, context, sentNow](const boost::system::error_code& error, std::size_t total) {
                    self->OnWriteComplete(error, sentNow + total, context);
                }));
    });
    if (const auto timeout = GetWriteTimeoutNs(); timeout != 0) {
        context->timer.expires_after(std::chrono::nanoseconds(timeout));
        context->timer.async_wait(
            boost::asio::bind_executor(strand_, [self, context](const boost::system::error_code& error) {
                self->OnTimeout("write", error, context, self->pendingWrite_);
            }));
    }
}

template <class TAsioStream>
std::size_t AsioStreamBase<TAsioStream>::TryWriteNow(const void* data, std::size_t count) {
    std::lock_guard lock(mutex_);
    // Every refusal returns 0 instead of throwing or posting, and no handler is involved. A short
    // count leaves the rest of the bytes to the caller.
    if (data == nullptr || count == 0 || !IsOpenedNoLock() || writeBroken_ || pendingWrite_ != nullptr) {
        return 0;
    }
    // The descriptor stays valid meanwhile, as in WriteAsync.
    const std::size_t sent = SendNow(GetSocket(), data, count);
    KCX_LOG(GetLogger(), log_level::kTrace, GetName(), "write complete (err:{}, count:{}, fulfilled: {})",
            ErrorText(boost::system::error_code()), sent, sent == count);
    return sent;
}

template <class TAsioStream>
void AsioStreamBase<TAsioStream>::OnReadComplete(const boost::system::error_code& error, std::size_t total,
                                                 const std::shared_ptr<ReadContext>& context) {
    KCX_LOG(GetLogger(), log_level::kTrace, GetName(), "read complete (err:{}, count:{}, fulfilled: {})",
            ErrorText(error), total, context->fulfilled);
    // Whichever of the completion and the timeout runs first on the strand sets this flag. The
    // later one returns here without touching the handler.
    if (context->fulfilled) {
        return;
    }
    context->fulfilled = true;
    namespace errors = boost::asio::error;
    // These errors mean the peer's side is gone. readEnded_ then makes later reads fail at
    // admission with IoDeviceEndError.
    const bool ended = error == errors::eof || error == errors::connection_aborted || error == errors::connection_reset;
    {
        std::lock_guard lock(mutex_);
        if (ended) {
            readEnded_ = true;
        }
        // The slot is cleared only if it still holds this context, because after a timeout cleared
        // it a newer read may hold it.
        if (pendingRead_ == context) {
            pendingRead_.reset();
        }
    }
    boost::system::error_code ignored;
    // Cancelling makes a waiting timer complete with operation_aborted, which OnTimeout ignores.
    context->timer.cancel(ignored);

    auto handler = std::move(context->handler);
    auto& io = GetServant()->GetIoContext();
    // End of stream is reported as success with the partial count, and the next read is then
    // refused at admission.
    if (!error || error == errors::eof) {
        detail::PostCompleteWithValue<std::size_t>(io, std::move(handler), total);
    } else if (error == errors::operation_aborted) {
        detail::PostCompleteWithError<std::size_t>(io, std::move(handler),
                                                   KCX_ERROR_PTR(IoStreamOperationAbortError(error.message())));
    } else if (ended) {
        detail::PostCompleteWithError<std::size_t>(io, std::move(handler), KCX_ERROR_PTR(IoDeviceEndError()));
    } else {
        detail::PostCompleteWithError<std::size_t>(io, std::move(handler),
                                                   KCX_ERROR_PTR(boost::system::system_error(error)));
    }
}

template <class TAsioStream>
void AsioStreamBase<TAsioStream>::OnWriteComplete(const boost::system::error_code& error, std::size_t total,
                                                  const std::shared_ptr<WriteContext>& context) {
    KCX_LOG(GetLogger(), log_level::kTrace, GetName(), "write complete (err:{}, count:{}, fulfilled: {})",
            ErrorText(error), total, context->fulfilled);
    if (context->fulfilled) {
        return;
    }
    context->fulfilled = true;
    namespace errors = boost::asio::error;
    // These errors mark the connection broken for every later write, which Admit then refuses with
    // IoDeviceBrokenError.
    const bool broken =
        error == errors::broken_pipe || error == errors::connection_aborted || error == errors::connection_reset;
    {
        std::lock_guard lock(mutex_);
        if (broken) {
            writeBroken_ = true;
        }
        // As with reads, only this context is cleared, never a newer write that took the slot
        // after a timeout.
        if (pendingWrite_ == context) {
            pendingWrite_.reset();
        }
    }
    boost::system::error_code ignored;
    context->timer.cancel(ignored);

    auto handler = std::move(context->handler);
    auto& io = GetServant()->GetIoContext();
    if (!error) {
        detail::PostCompleteWithValue<std::size_t>(io, std::move(handler), total);
    } else if (error == errors::operation_aborted) {
        detail::PostCompleteWithError<std::size_t>(io, std::move(handler),
                                                   KCX_ERROR_PTR(IoStreamOperationAbortError()));
    } else if (broken) {
        detail::PostCompleteWithError<std::size_t>(io, std::move(handler), KCX_ERROR_PTR(IoDeviceBrokenError()));
    } else {
        detail::PostCompleteWithError<std::size_t>(io, std::move(handler),
                                                   KCX_ERROR_PTR(boost::system::system_error(error)));
    }
}

template <class TAsioStream>
template <class TContext>
void AsioStreamBase<TAsioStream>::OnTimeout(const char* operation, const boost::system::error_code& error,
                                            const std::shared_ptr<TContext>& context,
                                            std::shared_ptr<TContext>& pending) {
    KCX_LOG(GetLogger(), log_level::kTrace, GetName(), "{} timeout (err:{}, fulfilled: {})", operation,
            ErrorText(error), context->fulfilled);
    // operation_aborted means the completion cancelled the timer; fulfilled means the completion
    // ran first on the strand.
    if (error == boost::asio::error::operation_aborted || context->fulfilled) {
        return;
    }
    context->fulfilled = true;
    {
        std::lock_guard lock(mutex_);
        // pending refers to pendingRead_ or pendingWrite_, so mutex_ guards it, and it is cleared
        // only if it still holds this context.
        if (pending == context) {
            pending.reset();
        }
        try {
            // Any completion that the socket operation delivers after this finds fulfilled set and
            // is dropped.
            CancelNoLock();
        } catch (const std::exception&) {
            // The socket may already be closed; the time-out is still reported.
        }
    }
    // The handler receives the timeout error, whatever the socket operation itself later reports.
    detail::PostCompleteWithError<std::size_t>(GetServant()->GetIoContext(), std::move(context->handler),
                                               KCX_ERROR_PTR(IoStreamOperationTimeoutError()));
}

// The member templates are defined in this source file, so this explicit instantiation compiles
// them for UnixSocket.
template class AsioStreamBase<UnixSocket>;

}  // namespace kcx
