#pragma once

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include <boost/exception_ptr.hpp>
#include <boost/thread/future.hpp>

#include <kcx/channel_interface.h>
#include <kcx/channel_packet.h>
#include <kcx/crypto_transform.h>

namespace kcx {

// Turns one channel into a packet bus: a receive loop that hands each packet (after the payload
// transform) first to the prereceive hook, then to the one subscriber of its type; and sends
// through the same transform. Must be owned by a std::shared_ptr.
class ChannelDispatcher : public std::enable_shared_from_this<ChannelDispatcher> {
public:
    using PacketHandler = std::function<void(const std::shared_ptr<ChannelPacket>&)>;
    using ErrorHandler = std::function<void(const boost::exception_ptr&)>;
    using PrereceiveHook = std::function<bool(const std::shared_ptr<ChannelPacket>&)>;

    explicit ChannelDispatcher(std::shared_ptr<ChannelInterface> channel);

    ChannelDispatcher(const ChannelDispatcher&) = delete;
    ChannelDispatcher& operator=(const ChannelDispatcher&) = delete;

    ServantInterface* GetServant() const;
    const std::shared_ptr<LoggerInterface>& GetLogger() const;
    std::string GetName() const;
    const std::shared_ptr<ChannelInterface>& GetChannel() const { return channel_; }
    // True when the peer's channel protocol version is 0 or above 4.
    bool IsExtendedProtocol() const;

    // Set before Start; not changed while the receive loop runs.
    // The error handler learns about a receive loop that ends on a failure (also an abort that
    // did not come from stopping this dispatcher or its channel) and about a failed send on a
    // still active channel.
    void SetErrorHandler(ErrorHandler handler);
    // False leaves the packet to nobody and ends the receive loop with the channel still active.
    void SetPrereceiveHook(PrereceiveHook hook);
    void SetCryptoTransform(CryptoTransform transform);
    const CryptoTransform& GetCryptoTransform() const { return transform_; }

    void Subscribe(ChannelPacket::Type type, PacketHandler handler);
    void Unsubscribe(ChannelPacket::Type type);

    // Starts the channel, then the receive loop.
    void Start();
    // Stops the channel; subscribers, hook and handlers stay.
    void Stop();

    void SendPacketAsync(ChannelPacket packet, std::function<void(boost::future<void>)> handler,
                         SendReport report = SendReport::kAlways);
    // Blocking send: returns once the packet is written, or throws the send's error. Never on the
    // servant's I/O thread.
    void SendPacket(ChannelPacket packet);

private:
    void ArmReceive(bool fromLoop);
    bool OnPacketReceive(boost::future<ChannelPacket> result);
    void EndLoopWithFailure(const boost::exception_ptr& error);

    std::shared_ptr<ChannelInterface> channel_;
    mutable std::mutex mutex_;
    std::map<ChannelPacket::Type, PacketHandler> subscribers_;
    ErrorHandler errorHandler_;
    PrereceiveHook prereceiveHook_;
    CryptoTransform transform_;
    // Set by Stop, cleared by Start: an abort seen afterwards is the expected end of the loop.
    std::atomic<bool> stopped_{false};
};

}  // namespace kcx
