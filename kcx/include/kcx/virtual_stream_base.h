#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include <boost/system/error_code.hpp>
#include <boost/thread/future.hpp>

#include <kcx/abstract_stream.h>
#include <kcx/channel_interface.h>
#include <kcx/virtual_stream_packet.h>

namespace kcx {

class VirtualStreamDispatcher;

// A byte stream that lives on one virtual stream dispatcher under one stream id: reads and writes
// become stream packets exchanged with the peer's stream of the same id. Must be owned by a
// std::shared_ptr.
//
// The stream mutex guards the state of the base and of the derived classes. Sends are started
// under it and complete later (never inside the send call); completion handlers, timer cancels
// and the dispatcher's UnregisterStream run with it released.
class VirtualStreamBase : public AbstractStream, public std::enable_shared_from_this<VirtualStreamBase> {
public:
    using SendHandler = std::function<void(boost::future<void>)>;

    // `kind` names the stream's class in its name: "<dispatcher>/<kind>#<id>".
    VirtualStreamBase(int32_t streamId, std::shared_ptr<VirtualStreamDispatcher> dispatcher, std::string_view kind);
    ~VirtualStreamBase() override;

    VirtualStreamBase(const VirtualStreamBase&) = delete;
    VirtualStreamBase& operator=(const VirtualStreamBase&) = delete;

    // The peer's channel protocol version is 0 or above 4.
    bool IsExtendedProtocol() const override;
    std::string GetName() const override;
    bool IsOpened() const override;
    // Registers the stream on its dispatcher; a stream is opened at most once.
    void Open();

    // Whether an operation or a peer's request is outstanding; called with the stream mutex held.
    virtual bool HasPendingOperations() const = 0;
    virtual void DispatchReadRequest(VirtualStreamPacket& packet) = 0;
    virtual void DispatchReadResponse(VirtualStreamPacket& packet) = 0;
    // A Dispose from the peer, or the local one that a stopping dispatcher hands out.
    virtual void DispatchDispose(VirtualStreamPacket& packet) = 0;
    virtual void DispatchReject(VirtualStreamPacket& packet) = 0;

    int32_t GetStreamId() const noexcept { return streamId_; }
    const std::shared_ptr<VirtualStreamDispatcher>& GetDispatcher() const noexcept { return dispatcher_; }
    std::string GetDispatcherName() const;

    // Registers the stream's packet handler under its id (weakly: the registration does not keep
    // the stream alive). Throws "The stream is already registered." for a taken id.
    void RegisterWithDispatcher();
    // Removes the stream's registration, if it still has one, and drops the peer's outstanding
    // requests. Not while the stream is in transit.
    void Unregister();

    // Entry point of every packet that reaches the stream.
    void OnPacketReceive(VirtualStreamPacket& packet);

    // Relays the stream to another dispatcher; returns the stream's id there.
    int32_t EstablishTransit(const std::shared_ptr<VirtualStreamDispatcher>& target);
    // Ends transit mode and gives the stream its own packets back.
    void CancelTransit();
    bool IsInTransit() const noexcept { return inTransit_.load(); }
    static void OnTransitPacketReceive(const std::shared_ptr<VirtualStreamDispatcher>& source,
                                       VirtualStreamPacket& packet, int32_t remoteStreamId,
                                       const std::shared_ptr<VirtualStreamDispatcher>& target);

    // Set by the creator before Open: Close then sends no Dispose.
    std::atomic<bool> suppressDispose{false};

    // The send operations; each takes the next sequence number (a Reject excepted). Called with
    // the stream mutex held.
    void SendReadRequest(size_t count, SendHandler handler);
    void SendReadResponse(IoDeviceInterface& source, size_t count, bool last, SendHandler handler);
    // The whole of `payload` as the response, its end flag put into the head room in front.
    void SendReadResponse(ResizableBuffer payload, bool last, SendHandler handler,
                          SendReport report = SendReport::kAlways);
    void SendReject(VirtualStreamPacket::Opcode rejected, SendHandler handler);
    void SendDispose(SendHandler handler);

protected:
    // Stops an operation's timer on the servant's I/O thread: at once when called there, otherwise
    // by a job posted to it that keeps the context alive. Every completion path checks the
    // operation's fulfilled flag, so a timer that still fires meanwhile does nothing.
    void CancelTimer(const std::shared_ptr<AbstractOperationContext>& context);
    // Arms the operation's timer for `timeoutNs`; `onExpiry` runs on the I/O thread.
    void StartTimer(const std::shared_ptr<AbstractOperationContext>& context, int64_t timeoutNs,
                    std::function<void(const boost::system::error_code&)> onExpiry);

    // Called with the stream mutex held when the stream's registration goes away.
    virtual void DropPeerRequests() {}

    // What Open throws for a stream that was opened and closed before.
    [[noreturn]] virtual void ThrowReopened() const = 0;
    // For the destructors of the derived streams, while their Close is still theirs: closes the
    // stream unless it is in transit, and logs a failure instead of throwing it.
    void CloseOnDestruction() noexcept;

    void ThrowIfInTransit() const;
    static bool IsTooBig(size_t count) { return count > static_cast<size_t>(INT32_MAX); }
    // The checks every read and write passes before it is taken on, in this order: the transit
    // mode and an empty handler throw; a count too big, a closed stream, a stream the peer disposed
    // and an operation already pending get the handler posted its error, and false is returned.
    // Called with the stream mutex held.
    bool Admit(Handler& handler, bool countTooBig, bool disposedByPeer, bool pending);
    // The same checks for a call without handler: the transit mode throws, and so does a refusal.
    void AdmitOrThrow(bool countTooBig, bool disposedByPeer, bool pending);

    static constexpr uint32_t kClosed = 1;
    static constexpr uint32_t kDisposedByPeer = 2;
    mutable std::mutex mutex_;
    bool opened_ = false;
    // kClosed and kDisposedByPeer.
    uint32_t state_ = 0;

private:
    std::function<void(VirtualStreamPacket&)> MakeOwnHandler();

    const int32_t streamId_;
    const std::string_view kind_;
    uint32_t sendSequence_ = 0;
    bool registered_ = false;
    std::shared_ptr<VirtualStreamDispatcher> dispatcher_;
    std::shared_ptr<VirtualStreamDispatcher> transitDispatcher_;
    std::optional<int32_t> transitStreamId_;
    // Mirrors transitStreamId_ for the packet path, which reads it without the stream mutex.
    std::atomic<bool> inTransit_{false};
};

}  // namespace kcx
