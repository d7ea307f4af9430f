/*
 * Carries one blocking read and one blocking write at a time over a virtual stream, using
 * credit-based flow control. A read sends a ReadRequest that announces how many bytes it wants.
 * When the peer's ReadRequest arrives, it sets credit_, and the pending write sends up to that
 * many bytes as ReadResponse packets. Each ReadResponse starts with an end-of-stream flag byte.
 * Every operation context has a fulfilled flag. Completion, timeout, reject, dispose or close each
 * set that flag under mutex_ and clear the pending slot, so only the first of them completes the
 * handler. Handlers and timer cancellation run after the lock is released.
 */
#include <kcx/blocking_virtual_stream.h>

#include <algorithm>
#include <stdexcept>

#include <boost/asio/error.hpp>

#include <kcx/completion.h>
#include <kcx/detail/log.h>
#include <kcx/exceptions.h>
#include <kcx/servant_interface.h>
#include <kcx/virtual_stream_dispatcher.h>

namespace kcx {
namespace {

using Opcode = VirtualStreamPacket::Opcode;

// Formats an error code as "category:value" for the timeout log line.
std::string ErrorCodeText(const boost::system::error_code& error) {
    return std::string(error.category().name()) + ":" + std::to_string(error.value());
}

}  // namespace

BlockingVirtualStream::BlockingVirtualStream(int32_t streamId, std::shared_ptr<VirtualStreamDispatcher> dispatcher)
    : VirtualStreamBase(streamId, std::move(dispatcher), "BlockingVirtualStream") {
    SetReadTimeout(kDefaultTimeoutMs);
    SetWriteTimeout(kDefaultTimeoutMs);
}

// Delegates to CloseOnDestruction.
BlockingVirtualStream::~BlockingVirtualStream() { CloseOnDestruction(); }

// Reports that the stream has already been disposed by throwing IoStreamDisposedError.
void BlockingVirtualStream::ThrowReopened() const { KCX_THROW(IoStreamDisposedError()); }

// A nonzero credit_ counts as pending work: the peer is still waiting for an answer to its read
// request.
bool BlockingVirtualStream::HasPendingOperations() const { return pendingRead_ || pendingWrite_ || credit_ != 0; }

// Always throws, so this stream cannot cancel individual operations.
void BlockingVirtualStream::Cancel() { KCX_THROW(std::logic_error("The requested method is not implemented.")); }

size_t BlockingVirtualStream::Read(void* data, size_t count) {
    // Blocks the calling thread until the asynchronous read's handler delivers either a count or
    // an error. The qualified call skips virtual dispatch.
    CompletionWaiter<size_t> waiter;
    BlockingVirtualStream::ReadAsync(data, count, waiter.GetHandler());
    return waiter.Wait();
}

size_t BlockingVirtualStream::Write(const void* data, size_t count) {
    CompletionWaiter<size_t> waiter;
    BlockingVirtualStream::WriteAsync(data, count, waiter.GetHandler());
    return waiter.Wait();
}

void BlockingVirtualStream::ReadAsync(void* data, size_t count, Handler handler) {
    std::lock_guard lock(mutex_);
    ThrowIfInTransit();
    // An empty handler is an argument error of this read (std::invalid_argument).
    if (!handler) {
        KCX_THROW(std::invalid_argument("The handler is empty."));
    }
    // If Admit returns false, the read is not started and this method returns without touching
    // pendingRead_.
    if (!Admit(handler, IsTooBig(count), false, pendingRead_ != nullptr)) {
        return;
    }
    auto& io = GetServant()->GetIoContext();
    // A zero-byte read, or a read after end of stream, completes with 0. The completion is posted
    // rather than called inline, so the handler runs after the lock is released.
    if (count == 0 || endOfStream_) {
        detail::PostCompleteWithValue<size_t>(io, std::move(handler), size_t{0});
        return;
    }
    auto self = std::static_pointer_cast<BlockingVirtualStream>(shared_from_this());
    auto context = std::make_shared<ReadContext>(detail::Format("{}::Read({})", GetName(), count), GetServant(),
                                                 std::move(handler), data, count);
    // The context is registered before the request is sent, so a response that arrives quickly
    // finds the pending read.
    pendingRead_ = context;
    try {
        SendReadRequest(count, [self, context](boost::future<void> result) {
            self->OnReadRequestSent(context, std::move(result));
        });
    } catch (const std::exception&) {
        // If sending throws, the slot is cleared and the context marked done, so no late response
        // or timer can complete the handler a second time.
        pendingRead_.reset();
        context->fulfilled = true;
        detail::PostCompleteWithError<size_t>(io, std::move(context->handler), detail::CurrentErrorPtr());
        return;
    }
    // A timeout of 0 means the operation waits without a timer.
    if (const int64_t timeout = GetReadTimeoutNs(); timeout != 0) {
        StartTimer(context, timeout,
                   [self, context](const boost::system::error_code& error) { self->OnTimeout(context, true, error); });
    }
}

void BlockingVirtualStream::OnReadRequestSent(const std::shared_ptr<ReadContext>& context, boost::future<void> result) {
    // A successful send needs no action here. The read completes only when a ReadResponse arrives
    // in DispatchReadResponse.
    if (!result.has_exception()) {
        return;
    }
    {
        std::lock_guard lock(mutex_);
        if (context->fulfilled) {
            return;
        }
        context->fulfilled = true;
        pendingRead_.reset();
    }
    CancelTimer(context);
    detail::CompleteWithError<size_t>(context->handler, result.get_exception_ptr());
}

void BlockingVirtualStream::WriteAsync(const void* data, size_t count, Handler handler) {
    std::lock_guard lock(mutex_);
    if (!Admit(handler, IsTooBig(count), (state_ & kDisposedByPeer) != 0, pendingWrite_ != nullptr)) {
        return;
    }
    auto self = std::static_pointer_cast<BlockingVirtualStream>(shared_from_this());
    auto context = std::make_shared<WriteContext>(detail::Format("{}::Write({})", GetName(), count), GetServant(),
                                                  std::move(handler), data, count);
    pendingWrite_ = context;
    // Data goes out only once the peer has granted credit. Otherwise the write waits in
    // pendingWrite_ until DispatchReadRequest supplies credit.
    if (credit_ != 0 && count != 0) {
        try {
            SendWritePart(context);
        } catch (const std::exception&) {
            pendingWrite_.reset();
            context->fulfilled = true;
            detail::PostCompleteWithError<size_t>(GetServant()->GetIoContext(), std::move(context->handler),
                                                  detail::CurrentErrorPtr());
            return;
        }
    }
    if (const int64_t timeout = GetWriteTimeoutNs(); timeout != 0) {
        StartTimer(context, timeout,
                   [self, context](const boost::system::error_code& error) { self->OnTimeout(context, false, error); });
    }
}

// Sends min(credit_, unsent) bytes. With partial reads, one part satisfies the peer's read, so the
// credit drops to 0. For example, credit 100 with 250 unsent sends 100, and the other 150 wait for
// the next request. Without partial reads, credit 1000 with 250 unsent sends 250 and leaves 750.
void BlockingVirtualStream::SendWritePart(const std::shared_ptr<WriteContext>& context) {
    const size_t unsent = context->buffer.GetRemaining();
    const size_t n = std::min(credit_, unsent);
    credit_ = IsPartialReadEnabled() ? 0 : credit_ - n;
    KCX_LOG(GetLogger(), log_level::kTrace, GetName(), "sending read response (count:{}, left:{}, OpCtx:{})", n, unsent,
            context->number);
    auto self = std::static_pointer_cast<BlockingVirtualStream>(shared_from_this());
    SendReadResponse(context->buffer, n, false,
                     [self, context](boost::future<void> result) { self->OnWriteSent(context, std::move(result)); });
}

void BlockingVirtualStream::OnWriteSent(const std::shared_ptr<WriteContext>& context, boost::future<void> result) {
    const bool failed = result.has_exception();
    {
        std::lock_guard lock(mutex_);
        if (context->fulfilled) {
            return;
        }
        if (!failed) {
            // Bytes still unsent mean the write stays pending. Only a fully drained buffer
            // completes it, and it completes with the whole buffer size.
            if (context->buffer.GetRemaining() != 0) {
                return;  // the rest goes out against later read requests
            }
            KCX_LOG(GetLogger(), log_level::kTrace, GetName(), "write complete (size:{}, OpCtx:{})",
                    context->buffer.GetSize(), context->number);
        }
        context->fulfilled = true;
        pendingWrite_.reset();
    }
    CancelTimer(context);
    if (failed) {
        detail::CompleteWithError<size_t>(context->handler, result.get_exception_ptr());
    } else {
        detail::CompleteWithValue<size_t>(context->handler, context->buffer.GetSize());
    }
}

// The payload holds a 4-byte little-endian count. For example, the bytes 10 27 00 00 give 10000. A
// negative count, or a second request while credit is still outstanding, is rejected.
void BlockingVirtualStream::DispatchReadRequest(VirtualStreamPacket& packet) {
    std::lock_guard lock(mutex_);
    uint8_t raw[4];
    packet.payload.ReadExactly(raw, sizeof raw);
    const auto count = static_cast<int32_t>(static_cast<uint32_t>(raw[0]) | static_cast<uint32_t>(raw[1]) << 8 |
                                            static_cast<uint32_t>(raw[2]) << 16 | static_cast<uint32_t>(raw[3]) << 24);
    if (count < 0 || credit_ != 0) {
        SendReject(packet.opcode, {});
        return;
    }
    credit_ = static_cast<size_t>(count);
    if (!pendingWrite_) {
        return;
    }
    // Credit that arrives while a write is pending is spent on that write right away.
    SendWritePart(pendingWrite_);
}

void BlockingVirtualStream::DispatchReadResponse(VirtualStreamPacket& packet) {
    std::shared_ptr<ReadContext> finished;
    {
        std::lock_guard lock(mutex_);
        ResizableBuffer& payload = packet.payload;
        // A response is rejected when no read is pending, the read is already done, or the stream
        // has already ended.
        if (!pendingRead_ || pendingRead_->fulfilled || endOfStream_) {
            KCX_LOG(GetLogger(), log_level::kDebug, GetName(), "unexpected read response (size:{})",
                    payload.GetSize() == 0 ? 0 : payload.GetSize() - 1);
            SendReject(packet.opcode, {});
            return;
        }
        uint8_t endFlag = 0;
        payload.ReadExactly(&endFlag, 1);
        endOfStream_ = endFlag != 0;
        // Dropping the flag byte from the start means GetSize counts only data bytes from here on.
        payload.ShiftStartOffset(static_cast<int>(payload.GetPosition()));

        FixedBuffer& destination = pendingRead_->buffer;
        const size_t room = destination.GetRemaining();
        if (payload.GetSize() > room) {
            KCX_LOG(GetLogger(), log_level::kDebug, GetName(), "too big read response (size:{}, expected:<={})",
                    payload.GetSize(), room);
            SendReject(packet.opcode, {});
            return;
        }
        const size_t size = payload.GetSize();
        if (size > 0) {
            payload.WriteTo(destination, size);
        }
        KCX_LOG(GetLogger(), log_level::kTrace, GetName(), "read partially (size:{}, left:{}, OpCtx:{})", size,
                destination.GetRemaining(), pendingRead_->number);
        // Without partial reads, the read keeps waiting for more responses until the destination
        // is full or the peer signals end of stream.
        if (!endOfStream_ && destination.GetRemaining() != 0 && !IsPartialReadEnabled()) {
            return;
        }
        KCX_LOG(GetLogger(), log_level::kTrace, GetName(), "read complete (requested_size:{}, real_size:{}, OpCtx:{})",
                destination.GetSize(), destination.GetPosition(), pendingRead_->number);
        finished = std::move(pendingRead_);
        pendingRead_.reset();
        finished->fulfilled = true;
    }
    CancelTimer(finished);
    // Completes with the number of bytes actually received, which can be fewer than requested when
    // the stream ended or partial reads are on.
    detail::CompleteWithValue<size_t>(finished->handler, finished->buffer.GetPosition());
}

// On the peer's dispose, the stream is marked ended, so later reads return 0. A pending read
// succeeds with whatever it had gathered, while a pending write fails with IoStreamDisposedError.
void BlockingVirtualStream::DispatchDispose(VirtualStreamPacket&) {
    std::shared_ptr<ReadContext> read;
    std::shared_ptr<WriteContext> write;
    {
        std::lock_guard lock(mutex_);
        if (!opened_) {
            return;
        }
        state_ |= kDisposedByPeer;
        endOfStream_ = true;
        read = std::move(pendingRead_);
        write = std::move(pendingWrite_);
        pendingRead_.reset();
        pendingWrite_.reset();
        if (read) {
            read->fulfilled = true;
        }
        if (write) {
            write->fulfilled = true;
        }
    }
    // The peer is gone for good: free the id, so that it can neither leak nor be handed out while
    // still registered.
    Unregister();
    if (read) {
        CancelTimer(read);
        detail::CompleteWithValue<size_t>(read->handler, read->buffer.GetPosition());
    }
    if (write) {
        CancelTimer(write);
        detail::CompleteWithError<size_t>(write->handler, KCX_ERROR_PTR(IoStreamDisposedError()));
    }
}

void BlockingVirtualStream::DispatchReject(VirtualStreamPacket& packet) {
    std::shared_ptr<AbstractOperationContext> rejected;
    {
        std::lock_guard lock(mutex_);
        // The reject's sequence field carries the opcode being refused. A refused ReadRequest
        // fails the pending read, and a refused ReadResponse fails the pending write.
        if (packet.sequence == static_cast<uint32_t>(Opcode::ReadRequest) && pendingRead_) {
            rejected = std::move(pendingRead_);
            pendingRead_.reset();
        } else if (packet.sequence == static_cast<uint32_t>(Opcode::ReadResponse) && pendingWrite_) {
            rejected = std::move(pendingWrite_);
            pendingWrite_.reset();
        }
        if (!rejected) {
            return;
        }
        rejected->fulfilled = true;
    }
    CancelTimer(rejected);
    detail::CompleteWithError<size_t>(rejected->handler, KCX_ERROR_PTR(IoStreamOperationRejectedError()));
}

void BlockingVirtualStream::OnTimeout(const std::shared_ptr<AbstractOperationContext>& context, bool isRead,
                                      const boost::system::error_code& error) {
    KCX_LOG(
        GetLogger(), log_level::kTrace, GetName(),
        isRead ? "read timeout (err:{}, fulfilled: {}, OpCtx:{})" : "write timeout (err:{}, fulfilled: {}, OpCtx:{})",
        ErrorCodeText(error), context->fulfilled, context->number);
    // operation_aborted means the timer was cancelled because the operation finished some other
    // way.
    if (error == boost::asio::error::operation_aborted) {
        return;
    }
    {
        std::lock_guard lock(mutex_);
        if (context->fulfilled) {
            return;
        }
        context->fulfilled = true;
        if (isRead) {
            pendingRead_.reset();
        } else {
            pendingWrite_.reset();
        }
    }
    detail::CompleteWithError<size_t>(context->handler, KCX_ERROR_PTR(IoStreamOperationTimeoutError()));
}

void BlockingVirtualStream::Close() {
    std::shared_ptr<ReadContext> read;
    std::shared_ptr<WriteContext> write;
    {
        std::lock_guard lock(mutex_);
        ThrowIfInTransit();
        if (!opened_) {
            return;
        }
        KCX_LOG(GetLogger(), log_level::kDebug, GetName(), "{}", "closing stream");
        opened_ = false;
        const bool disposedByPeer = (state_ & kDisposedByPeer) != 0;
        state_ |= kClosed;
        // Outstanding peer credit is answered with an empty end-of-stream response, so the peer's
        // pending read completes.
        if (credit_ != 0) {
            ReadonlyBuffer nothing(nullptr, 0);
            SendReadResponse(nothing, 0, true, {});
        }
        // A dispose is sent only when it is not suppressed and the peer has not already disposed
        // the stream.
        if (!suppressDispose && !disposedByPeer) {
            SendDispose({});
        }
        read = std::move(pendingRead_);
        write = std::move(pendingWrite_);
        pendingRead_.reset();
        pendingWrite_.reset();
        if (read) {
            read->fulfilled = true;
        }
        if (write) {
            write->fulfilled = true;
        }
    }
    Unregister();
    // Operations still pending at close fail with IoStreamOperationAbortError, unlike a peer
    // dispose, which lets a pending read succeed.
    if (read) {
        CancelTimer(read);
        detail::CompleteWithError<size_t>(read->handler, KCX_ERROR_PTR(IoStreamOperationAbortError()));
    }
    if (write) {
        CancelTimer(write);
        detail::CompleteWithError<size_t>(write->handler, KCX_ERROR_PTR(IoStreamOperationAbortError()));
    }
}

}  // namespace kcx
