/*
 * Lets tests script the bytes a stream delivers and see what was written. Fed bytes accumulate in
 * one string that a read position walks through, and at most one asynchronous read waits at a
 * time. ServeNoLock completes that read as soon as bytes arrive or input ends, whether called from
 * ReadAsync, Feed or EndInput. Writes are appended and completed at once. Every completion is
 * posted to the servant's I/O context rather than called inline, and Close or Cancel end a waiting
 * read with an abort error.
 */
#include "support/scripted_stream.h"

#include <kcx/servant_interface.h>

#include <algorithm>
#include <cstring>

namespace kcx::testing {

ScriptedStream::ScriptedStream(ServantInterface* servant, std::size_t maxChunk)
    : AbstractStream(servant),
      maxChunk_(maxChunk) {}

void ScriptedStream::Feed(std::string_view bytes) {
    std::lock_guard lock(mutex_);
    incoming_.append(bytes);
    ServeNoLock();
}

void ScriptedStream::EndInput() {
    std::lock_guard lock(mutex_);
    inputEnded_ = true;
    ServeNoLock();
}

std::string ScriptedStream::GetWritten() const {
    std::lock_guard lock(mutex_);
    return written_;
}

std::size_t ScriptedStream::GetUnread() const {
    std::lock_guard lock(mutex_);
    // Fed bytes are never dropped; readPosition_ counts how many have been delivered.
    return incoming_.size() - readPosition_;
}

std::size_t ScriptedStream::Read(void* data, std::size_t count) {
    CompletionWaiter<std::size_t> waiter;
    ReadAsync(data, count, waiter.GetHandler());
    // Blocks the calling thread until the posted completion has run on the I/O context.
    return waiter.Wait();
}

std::size_t ScriptedStream::Write(const void* data, std::size_t count) {
    CompletionWaiter<std::size_t> waiter;
    WriteAsync(data, count, waiter.GetHandler());
    return waiter.Wait();
}

bool ScriptedStream::IsOpened() const {
    std::lock_guard lock(mutex_);
    return opened_;
}

void ScriptedStream::Close() {
    std::lock_guard lock(mutex_);
    // Only Close marks the stream closed, so later reads and writes fail with IoStreamClosedError;
    // Cancel aborts the waiting read but leaves the stream usable.
    opened_ = false;
    AbortNoLock();
}

void ScriptedStream::Cancel() {
    std::lock_guard lock(mutex_);
    AbortNoLock();
}

void ScriptedStream::AbortNoLock() {
    if (pending_) {
        // pending_ is emptied before posting so that a new read can be started right away.
        auto pending = std::move(pending_);
        detail::PostCompleteWithError<std::size_t>(GetServant()->GetIoContext(), std::move(pending->handler),
                                                   KCX_ERROR_PTR(IoStreamOperationAbortError()));
    }
}

void ScriptedStream::ReadAsync(void* data, std::size_t count, Handler handler) {
    std::lock_guard lock(mutex_);
    auto& io = GetServant()->GetIoContext();
    if (!opened_) {
        detail::PostCompleteWithError<std::size_t>(io, std::move(handler), KCX_ERROR_PTR(IoStreamClosedError()));
        return;
    }
    // Only one read may wait; a second fails with IoStreamOperationPendingError instead of
    // replacing the first.
    if (pending_) {
        detail::PostCompleteWithError<std::size_t>(io, std::move(handler),
                                                   KCX_ERROR_PTR(IoStreamOperationPendingError()));
        return;
    }
    pending_ = std::make_unique<PendingRead>(PendingRead{static_cast<std::uint8_t*>(data), count, std::move(handler)});
    ServeNoLock();
}

void ScriptedStream::ServeNoLock() {
    if (!pending_) {
        return;
    }
    const auto available = incoming_.size() - readPosition_;
    // A read waits only while no bytes are left, input hasn't ended, and it asks for more than
    // zero. Otherwise it completes now, with 0 at end of input or for a zero-byte read.
    if (available == 0 && !inputEnded_ && pending_->count != 0) {
        return;
    }
    // Example: with maxChunk 4 and 10 unread bytes, a read of 8 gets 4 and readPosition_ advances
    // by 4.
    const auto n = std::min({pending_->count, available, maxChunk_});
    if (n != 0) {
        std::memcpy(pending_->data, incoming_.data() + readPosition_, n);
    }
    readPosition_ += n;
    auto pending = std::move(pending_);
    detail::PostCompleteWithValue<std::size_t>(GetServant()->GetIoContext(), std::move(pending->handler), n);
}

void ScriptedStream::WriteAsync(const void* data, std::size_t count, Handler handler) {
    std::lock_guard lock(mutex_);
    auto& io = GetServant()->GetIoContext();
    if (!opened_) {
        detail::PostCompleteWithError<std::size_t>(io, std::move(handler), KCX_ERROR_PTR(IoStreamClosedError()));
        return;
    }
    // Writes never wait or split; the whole count is recorded and reported.
    written_.append(static_cast<const char*>(data), count);
    detail::PostCompleteWithValue<std::size_t>(io, std::move(handler), count);
}

}  // namespace kcx::testing
