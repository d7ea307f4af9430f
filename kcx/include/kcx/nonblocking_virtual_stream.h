#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>

#include <kcx/resizable_buffer.h>
#include <kcx/virtual_stream_base.h>

namespace kcx {

// The virtual stream of remote calls: every write leaves at once as one read response, and every
// read response that arrives is queued for the reads. It sends no read requests and ignores the
// peer's read requests and rejects. Must be owned by a std::shared_ptr.
class NonBlockingVirtualStream : public VirtualStreamBase {
public:
    NonBlockingVirtualStream(int32_t streamId, std::shared_ptr<VirtualStreamDispatcher> dispatcher);
    // Closes the stream unless it is in transit.
    ~NonBlockingVirtualStream() override;

    size_t Read(void* data, size_t count) override;
    size_t Write(const void* data, size_t count) override;
    // Sends a Dispose (unless suppressed or the peer disposed the stream), unregisters the stream
    // and aborts a pending read. A pending write completes on its own.
    void Close() override;
    // Aborts the pending read; a pending write is not touched.
    void Cancel() override;
    void ReadAsync(void* data, size_t count, Handler handler) override;
    void WriteAsync(const void* data, size_t count, Handler handler) override;
    // As WriteAsync of the buffer's content, which leaves as the read response itself instead of
    // being copied into one: the response's headers go into its head room.
    // With kFailureOnly (and no write time-out set) the handler hears only of a failure
    // or a refusal, and the write is not pending on the stream: a later write or a Close need not
    // wait for it, its packet keeps its place on the channel. A packet that leaves whole at once
    // from the calling thread then needs no hand-off to the I/O thread.
    void WriteBufferAsync(ResizableBuffer buffer, Handler handler, SendReport report = SendReport::kAlways);
    // When the next `count` bytes to read are exactly the rest of the first queued response and
    // no read is pending, hands over that response's buffer (content from position 0) instead of
    // copying them out; otherwise nothing.
    std::optional<ResizableBuffer> TakeQueuedBuffer(size_t count);

    bool HasPendingOperations() const override;
    void DispatchReadRequest(VirtualStreamPacket& packet) override;
    void DispatchReadResponse(VirtualStreamPacket& packet) override;
    void DispatchDispose(VirtualStreamPacket& packet) override;
    void DispatchReject(VirtualStreamPacket& packet) override;

private:
    [[noreturn]] void ThrowReopened() const override;

    // The following run with the stream mutex held.
    void TakeFromQueue(IoBufferInterface& destination);
    bool ReadIsFinished(const IoBufferInterface& destination) const;
    void StartPendingRead(size_t alreadyTaken, void* data, size_t count, Handler handler);
    // Takes what is queued into data: the count read when the read is finished by it, otherwise
    // nothing, the read left pending with the handler.
    std::optional<size_t> ReadQueued(void* data, size_t count, Handler& handler);
    // A write of `count` bytes at `data`, or of the whole of `*whole` when it is given.
    void StartWrite(const void* data, size_t count, ResizableBuffer* whole, Handler handler);
    // Gives the bytes that an unfinished read had taken back to the front of the receive queue.
    void ReturnToQueue(ReadContext& context);
    std::shared_ptr<ReadContext> TakePendingRead();

    // A read's or write's timer expired: the operation fails with a time-out unless it completed.
    template <class TContext>
    void OnTimeout(const char* operation, const std::shared_ptr<TContext>& context,
                   const boost::system::error_code& error);
    void OnWriteSent(const std::shared_ptr<WriteContext>& context, size_t count, boost::future<void> result);

    bool endOfStream_ = false;
    std::shared_ptr<ReadContext> pendingRead_;
    std::shared_ptr<WriteContext> pendingWrite_;
    std::deque<ResizableBuffer> receiveQueue_;
};

}  // namespace kcx
