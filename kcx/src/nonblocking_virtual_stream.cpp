/*
 * Implements a virtual stream whose reads are served from a queue of payloads sent by the peer,
 * and whose writes go out as read responses. DispatchReadResponse appends incoming payloads to
 * receiveQueue_. A read drains that queue first. If it is not finished, it waits as the single
 * pendingRead_ over the caller's memory until data, a dispose, a timeout, Cancel or Close ends it.
 * At most one tracked write is pending, and it ends on the send's report or its timer. mutex_
 * guards this state, and each context's fulfilled flag lets only one path complete it.
 */
#include <kcx/nonblocking_virtual_stream.h>

#include <algorithm>
#include <optional>
#include <stdexcept>
#include <string>
#include <type_traits>

#include <boost/asio/error.hpp>

#include <kcx/completion.h>
#include <kcx/detail/log.h>
#include <kcx/exceptions.h>
#include <kcx/servant_interface.h>
#include <kcx/virtual_stream_dispatcher.h>

namespace kcx {

NonBlockingVirtualStream::NonBlockingVirtualStream(int32_t streamId,
                                                   std::shared_ptr<VirtualStreamDispatcher> dispatcher)
    : VirtualStreamBase(streamId, std::move(dispatcher), "NonBlockingVirtualStream") {}

NonBlockingVirtualStream::~NonBlockingVirtualStream() { CloseOnDestruction(); }

void NonBlockingVirtualStream::ThrowReopened() const { KCX_THROW(std::runtime_error("The stream has been disposed.")); }

bool NonBlockingVirtualStream::HasPendingOperations() const { return pendingRead_ || pendingWrite_; }

// Copies queued bytes into destination, oldest first, until destination is full or the queue runs
// dry, popping each payload once it is used up. Example: a 10-byte destination with queued
// payloads of 6 and 8 bytes takes all 6 and pops that payload, then takes 4 of the 8, leaving 4
// queued.
void NonBlockingVirtualStream::TakeFromQueue(IoBufferInterface& destination) {
    while (destination.GetRemaining() > 0 && !receiveQueue_.empty()) {
        ResizableBuffer& front = receiveQueue_.front();
        const size_t n = std::min(front.GetRemaining(), destination.GetRemaining());
        if (n > 0) {
            front.WriteTo(destination, n);
        }
        if (front.GetRemaining() == 0) {
            receiveQueue_.pop_front();
        }
    }
    // Responses without data (an end flag alone) carry nothing to wait for.
    while (!receiveQueue_.empty() && receiveQueue_.front().GetRemaining() == 0) {
        receiveQueue_.pop_front();
    }
}

// A read is finished when the destination is full, when partial reads are enabled and at least one
// byte was taken, or when the peer has ended and nothing is left queued. Otherwise it has to wait.
bool NonBlockingVirtualStream::ReadIsFinished(const IoBufferInterface& destination) const {
    return destination.GetRemaining() == 0 || (IsPartialReadEnabled() && destination.GetPosition() > 0) ||
           (receiveQueue_.empty() && endOfStream_);
}

void NonBlockingVirtualStream::StartPendingRead(size_t alreadyTaken, void* data, size_t count, Handler handler) {
    auto context = std::make_shared<ReadContext>(GetName() + "::Read", GetServant(), std::move(handler), data, count);
    // Starts past the bytes already copied from the queue, so later payloads land after them.
    context->buffer.SetPosition(alreadyTaken);
    pendingRead_ = context;
    if (const int64_t timeout = GetReadTimeoutNs(); timeout != 0) {
        // The timer callback holds a strong reference, so the stream stays alive while the timer
        // is armed.
        auto self = std::static_pointer_cast<NonBlockingVirtualStream>(shared_from_this());
        StartTimer(context, timeout, [self, context](const boost::system::error_code& error) {
            self->OnTimeout("read", context, error);
        });
    }
}

// Puts the bytes a read had already taken back at the front of the queue, so a read ended by
// timeout, Cancel or Close loses no data and the next read gets those bytes first. With 4 bytes
// taken, a 4-byte buffer at position 0 is pushed in front.
void NonBlockingVirtualStream::ReturnToQueue(ReadContext& context) {
    const size_t taken = context.buffer.GetPosition();
    if (taken == 0) {
        return;
    }
    ResizableBuffer returned(taken, 0);
    returned.Write(context.buffer.GetData(), taken);
    returned.SetPosition(0);
    receiveQueue_.push_front(std::move(returned));
}

std::shared_ptr<AbstractStream::ReadContext> NonBlockingVirtualStream::TakePendingRead() {
    auto context = std::move(pendingRead_);
    pendingRead_.reset();
    if (context) {
        // Marking the context fulfilled makes a timer callback that fires later return without
        // completing it again.
        context->fulfilled = true;
    }
    return context;
}

std::optional<size_t> NonBlockingVirtualStream::ReadQueued(void* data, size_t count, Handler& handler) {
    // A zero count, or an ended stream with nothing queued, completes at once with 0 bytes.
    if (count == 0 || (receiveQueue_.empty() && endOfStream_)) {
        return 0;
    }
    FixedBuffer destination(data, count);
    TakeFromQueue(destination);
    if (ReadIsFinished(destination)) {
        return destination.GetPosition();
    }
    // The handler is moved only on this path. When a value is returned, the caller still owns the
    // handler.
    StartPendingRead(destination.GetPosition(), data, count, std::move(handler));
    return std::nullopt;
}

void NonBlockingVirtualStream::ReadAsync(void* data, size_t count, Handler handler) {
    std::lock_guard lock(mutex_);
    // A read takes what is queued, however much it asks for: no count is too big.
    if (!Admit(handler, false, false, pendingRead_ != nullptr)) {
        return;
    }
    // The completion is posted to the io context, so the handler never runs inside ReadAsync or
    // under mutex_.
    if (const std::optional<size_t> taken = ReadQueued(data, count, handler)) {
        detail::PostCompleteWithValue<size_t>(GetServant()->GetIoContext(), std::move(handler), *taken);
    }
}

size_t NonBlockingVirtualStream::Read(void* data, size_t count) {
    CompletionWaiter<size_t> waiter;
    {
        std::lock_guard lock(mutex_);
        AdmitOrThrow(false, false, pendingRead_ != nullptr);
        Handler handler = waiter.GetHandler();
        if (const std::optional<size_t> taken = ReadQueued(data, count, handler)) {
            return *taken;  // what was queued: no need to wait for the io thread
        }
    }
    // Waits outside the lock, because whatever finishes the read (DispatchReadResponse, Cancel,
    // Close or the timeout) needs mutex_.
    return waiter.Wait();
}

std::optional<ResizableBuffer> NonBlockingVirtualStream::TakeQueuedBuffer(size_t count) {
    std::lock_guard lock(mutex_);
    ThrowIfInTransit();
    // The front payload is handed over whole, without a copy, only when the stream is open, no
    // read is waiting and that payload holds exactly count unread bytes. Otherwise the caller gets
    // nullopt and must read normally.
    if (!opened_ || pendingRead_ || receiveQueue_.empty() || receiveQueue_.front().GetRemaining() != count) {
        return std::nullopt;
    }
    ResizableBuffer taken = std::move(receiveQueue_.front());
    receiveQueue_.pop_front();
    // Drops the bytes already read, so the returned buffer starts at its first unread byte with
    // position 0.
    taken.ShiftStartOffset(static_cast<int>(taken.GetPosition()));
    taken.SetPosition(0);
    return taken;
}

void NonBlockingVirtualStream::DispatchReadResponse(VirtualStreamPacket& packet) {
    std::shared_ptr<ReadContext> finished;
    {
        std::lock_guard lock(mutex_);
        // Once the stream has ended, further responses are rejected instead of queued.
        if (endOfStream_) {
            SendReject(packet.opcode, {});
            return;
        }
        ResizableBuffer& payload = packet.payload;
        uint8_t endFlag = 0;
        // The first payload byte is the end flag. The start offset is then shifted past it, so
        // only data is queued.
        payload.ReadExactly(&endFlag, 1);
        endOfStream_ = endFlag != 0;
        payload.ShiftStartOffset(static_cast<int>(payload.GetPosition()));
        receiveQueue_.push_back(std::move(payload));
        if (!pendingRead_) {
            return;
        }
        // A waiting read is fed from the whole queue, not just this payload, and it stays pending
        // until one of the finish conditions holds.
        TakeFromQueue(pendingRead_->buffer);
        const bool done = pendingRead_->buffer.GetRemaining() == 0 || IsPartialReadEnabled() ||
                          (receiveQueue_.empty() && endOfStream_);
        if (!done) {
            return;
        }
        finished = TakePendingRead();
    }
    // The timer is cancelled and the handler run only after mutex_ has been released.
    CancelTimer(finished);
    detail::CompleteWithValue<size_t>(finished->handler, finished->buffer.GetPosition());
}

void NonBlockingVirtualStream::DispatchDispose(VirtualStreamPacket&) {
    std::shared_ptr<ReadContext> read;
    {
        std::lock_guard lock(mutex_);
        if (!opened_) {
            return;
        }
        state_ |= kDisposedByPeer;
        // Setting end of stream lets later reads drain what is queued and then get 0 instead of
        // waiting.
        endOfStream_ = true;
        read = TakePendingRead();
    }
    // The peer is gone for good: free the id, so that it can neither leak nor be handed out while
    // still registered.
    Unregister();
    if (read) {
        CancelTimer(read);
        // The pending read completes with the bytes it has so far, as a value, not an error.
        detail::CompleteWithValue<size_t>(read->handler, read->buffer.GetPosition());
    }
}

// This stream takes no action on read requests or rejects.
void NonBlockingVirtualStream::DispatchReadRequest(VirtualStreamPacket&) {}

void NonBlockingVirtualStream::DispatchReject(VirtualStreamPacket&) {}

void NonBlockingVirtualStream::WriteAsync(const void* data, size_t count, Handler handler) {
    StartWrite(data, count, nullptr, std::move(handler));
}

void NonBlockingVirtualStream::WriteBufferAsync(ResizableBuffer buffer, Handler handler, SendReport report) {
    // A caller that wants every result reported, or a stream with a write timeout, goes through
    // StartWrite, which tracks a context and a timer.
    if (report == SendReport::kAlways || GetWriteTimeoutNs() != 0) {
        const size_t count = buffer.GetSize();
        StartWrite(nullptr, count, &buffer, std::move(handler));
        return;
    }
    std::lock_guard lock(mutex_);
    // This path records no pending write and starts no timer. onFailure completes the handler only
    // when the send result holds an exception.
    if (!Admit(handler, IsTooBig(buffer.GetSize()), (state_ & kDisposedByPeer) != 0, pendingWrite_ != nullptr)) {
        return;
    }
    KCX_LOG(GetLogger(), log_level::kTrace, GetName(), "sending read response (count:{})", buffer.GetSize());
    auto onFailure = [handler](boost::future<void> result) {
        if (result.has_exception()) {
            detail::CompleteWithError<size_t>(handler, result.get_exception_ptr());
        }
    };
    try {
        SendReadResponse(std::move(buffer), false, std::move(onFailure), SendReport::kFailureOnly);
    } catch (const std::exception&) {
        // A send that throws here is reported through the io context instead of by throwing to the
        // caller.
        detail::PostCompleteWithError<size_t>(GetServant()->GetIoContext(), std::move(handler),
                                              detail::CurrentErrorPtr());
    }
}

void NonBlockingVirtualStream::StartWrite(const void* data, size_t count, ResizableBuffer* whole, Handler handler) {
    std::lock_guard lock(mutex_);
    // Admit is given three reasons to refuse: the write is too big, the peer has disposed the
    // stream, or a write is already pending.
    if (!Admit(handler, IsTooBig(count), (state_ & kDisposedByPeer) != 0, pendingWrite_ != nullptr)) {
        return;
    }
    auto self = std::static_pointer_cast<NonBlockingVirtualStream>(shared_from_this());
    auto context = std::make_shared<WriteContext>(GetName() + "::Write", GetServant(), std::move(handler), data,
                                                  whole != nullptr ? 0 : count);
    pendingWrite_ = context;
    KCX_LOG(GetLogger(), log_level::kTrace, GetName(), "sending read response (count:{}, OpCtx:{})", count,
            context->number);
    try {
        // onSent keeps the stream alive until the send reports back.
        auto onSent = [self, context, count](boost::future<void> result) {
            self->OnWriteSent(context, count, std::move(result));
        };
        if (whole != nullptr) {
            SendReadResponse(std::move(*whole), false, std::move(onSent));
        } else {
            SendReadResponse(context->buffer, count, false, std::move(onSent));
        }
    } catch (const std::exception&) {
        // A send that throws leaves no pending write, and the context is marked fulfilled so that
        // no later callback completes it again.
        pendingWrite_.reset();
        context->fulfilled = true;
        detail::PostCompleteWithError<size_t>(GetServant()->GetIoContext(), std::move(context->handler),
                                              detail::CurrentErrorPtr());
        return;
    }
    // The timer is started only after the send was accepted.
    if (const int64_t timeout = GetWriteTimeoutNs(); timeout != 0) {
        StartTimer(context, timeout, [self, context](const boost::system::error_code& error) {
            self->OnTimeout("write", context, error);
        });
    }
}

size_t NonBlockingVirtualStream::Write(const void* data, size_t count) {
    CompletionWaiter<size_t> waiter;
    // Waits without holding mutex_, which StartWrite and OnWriteSent both take.
    WriteAsync(data, count, waiter.GetHandler());
    return waiter.Wait();
}

void NonBlockingVirtualStream::OnWriteSent(const std::shared_ptr<WriteContext>& context, size_t count,
                                           boost::future<void> result) {
    {
        std::lock_guard lock(mutex_);
        // Whichever comes first, the send's report or the timeout, delivers the result. The other
        // one sees fulfilled and returns.
        if (context->fulfilled) {
            return;
        }
        context->fulfilled = true;
        pendingWrite_.reset();
    }
    CancelTimer(context);
    if (result.has_exception()) {
        detail::CompleteWithError<size_t>(context->handler, result.get_exception_ptr());
    } else {
        detail::CompleteWithValue<size_t>(context->handler, count);
    }
}

template <class TContext>
void NonBlockingVirtualStream::OnTimeout(const char* operation, const std::shared_ptr<TContext>& context,
                                         const boost::system::error_code& error) {
    KCX_LOG(GetLogger(), log_level::kTrace, GetName(), "{} timeout (err:{}, fulfilled:{})", operation,
            error.category().name() + std::string(":") + std::to_string(error.value()), context->fulfilled);
    // A timer that was cancelled reports operation_aborted and must not complete anything.
    if (error == boost::asio::error::operation_aborted) {
        return;
    }
    {
        std::lock_guard lock(mutex_);
        if (context->fulfilled) {
            return;
        }
        context->fulfilled = true;
        if constexpr (std::is_same_v<TContext, ReadContext>) {
            pendingRead_.reset();
            // A timed-out read gives back the bytes it took, so the next read still sees them.
            ReturnToQueue(*context);
        } else {
            pendingWrite_.reset();
        }
    }
    detail::CompleteWithError<size_t>(context->handler, KCX_ERROR_PTR(IoStreamOperationTimeoutError()));
}

void NonBlockingVirtualStream::Cancel() {
    std::shared_ptr<ReadContext> read;
    {
        std::lock_guard lock(mutex_);
        // Only a pending read is cancelled; a write in flight keeps running.
        read = TakePendingRead();
        if (!read) {
            return;
        }
        ReturnToQueue(*read);
    }
    CancelTimer(read);
    // The completion is posted, so Cancel never runs the handler itself.
    detail::PostCompleteWithError<size_t>(GetServant()->GetIoContext(), std::move(read->handler),
                                          KCX_ERROR_PTR(IoStreamOperationAbortError()));
}

void NonBlockingVirtualStream::Close() {
    std::shared_ptr<ReadContext> read;
    {
        std::lock_guard lock(mutex_);
        ThrowIfInTransit();
        // Close is idempotent: once opened_ is false, later calls return at once.
        if (!opened_) {
            return;
        }
        opened_ = false;
        const bool disposedByPeer = (state_ & kDisposedByPeer) != 0;
        state_ |= kClosed;
        // The peer is told only when it has not disposed the stream first and suppressDispose is
        // not set.
        if (!suppressDispose && !disposedByPeer) {
            SendDispose({});
        }
        read = TakePendingRead();
        if (read) {
            ReturnToQueue(*read);
        }
    }
    // Unregisters outside the lock, as DispatchDispose does, then aborts any pending read with an
    // error.
    Unregister();
    if (read) {
        CancelTimer(read);
        detail::CompleteWithError<size_t>(read->handler, KCX_ERROR_PTR(IoStreamOperationAbortError()));
    }
}

}  // namespace kcx
