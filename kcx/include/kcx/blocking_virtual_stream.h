#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include <kcx/virtual_stream_base.h>

namespace kcx {

// A virtual stream used like a plain byte device, with credit-based flow: each read asks the
// peer for its count with a read request, and data leave only against the peer's read request.
// Read and write time-outs are 5000 ms after construction. Must be owned by a std::shared_ptr.
class BlockingVirtualStream : public VirtualStreamBase {
public:
    static constexpr uint32_t kDefaultTimeoutMs = 5000;

    BlockingVirtualStream(int32_t streamId, std::shared_ptr<VirtualStreamDispatcher> dispatcher);
    // Closes the stream unless it is in transit.
    ~BlockingVirtualStream() override;

    size_t Read(void* data, size_t count) override;
    size_t Write(const void* data, size_t count) override;
    // Answers an outstanding peer request with an empty end response, sends a Dispose unless
    // suppressed or the peer disposed the stream, unregisters the stream and aborts the pending
    // read and write.
    void Close() override;
    // Not supported: always throws std::logic_error.
    void Cancel() override;
    void ReadAsync(void* data, size_t count, Handler handler) override;
    void WriteAsync(const void* data, size_t count, Handler handler) override;

    bool HasPendingOperations() const override;
    void DispatchReadRequest(VirtualStreamPacket& packet) override;
    void DispatchReadResponse(VirtualStreamPacket& packet) override;
    void DispatchDispose(VirtualStreamPacket& packet) override;
    void DispatchReject(VirtualStreamPacket& packet) override;

protected:
    void DropPeerRequests() override { credit_ = 0; }

private:
    [[noreturn]] void ThrowReopened() const override;

    // Sends the next part of the pending write against the credit; stream mutex held.
    void SendWritePart(const std::shared_ptr<WriteContext>& context);
    void OnWriteSent(const std::shared_ptr<WriteContext>& context, boost::future<void> result);
    void OnReadRequestSent(const std::shared_ptr<ReadContext>& context, boost::future<void> result);
    void OnTimeout(const std::shared_ptr<AbstractOperationContext>& context, bool isRead,
                   const boost::system::error_code& error);

    bool endOfStream_ = false;
    std::shared_ptr<ReadContext> pendingRead_;
    std::shared_ptr<WriteContext> pendingWrite_;
    // The part of the peer's last read request not answered yet.
    size_t credit_ = 0;
};

}  // namespace kcx
