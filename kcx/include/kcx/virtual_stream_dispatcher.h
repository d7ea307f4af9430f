#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include <boost/thread/future.hpp>

#include <kcx/channel_interface.h>
#include <kcx/channel_packet.h>
#include <kcx/virtual_stream_packet.h>

namespace kcx {

class ChannelDispatcher;
class LoggerInterface;
class ServantInterface;

// Routes the stream packets of one channel packet type by stream id, answers packets for unknown
// ids with a Reject, sends stream packets and hands out stream ids. Must be owned by a
// std::shared_ptr.
//
// Lock order: this dispatcher's mutex, then the channel dispatcher's, then the channel's. Stream
// handlers are never called with the mutex held.
class VirtualStreamDispatcher : public std::enable_shared_from_this<VirtualStreamDispatcher> {
public:
    using StreamHandler = std::function<void(VirtualStreamPacket&)>;

    VirtualStreamDispatcher(std::shared_ptr<ChannelDispatcher> channelDispatcher, ChannelPacket::Type packetType);
    // Stops the dispatcher; a failure is logged, never thrown.
    ~VirtualStreamDispatcher();

    VirtualStreamDispatcher(const VirtualStreamDispatcher&) = delete;
    VirtualStreamDispatcher& operator=(const VirtualStreamDispatcher&) = delete;

    // Subscribes the packet type on the channel dispatcher, once.
    void Start();
    // Unsubscribes, then hands every registered stream a local Dispose, in ascending id order.
    void Stop();

    // Throws "The stream is already registered." for a taken id unless `replace` is set.
    void RegisterStream(int32_t id, StreamHandler handler, bool replace);
    void UnregisterStream(int32_t id);
    bool IsRegistered(int32_t id) const;

    // The handler, if any, is completed later by the channel's send, never inside this call; with
    // kFailureOnly it may not hear of a success.
    void SendPacketAsync(VirtualStreamPacket packet, std::function<void(boost::future<void>)> handler,
                         SendReport report = SendReport::kAlways);

    // A positive id for a stream created on this side (2 first, wrapping to 1 after INT32_MAX);
    // never one that is registered at the time of the call.
    int32_t NextStreamId();

    bool IsExtendedProtocol() const;
    ServantInterface* GetServant() const;
    const std::shared_ptr<LoggerInterface>& GetLogger() const;
    std::string GetName() const;
    const std::shared_ptr<ChannelDispatcher>& GetChannelDispatcher() const { return channelDispatcher_; }
    ChannelPacket::Type GetPacketType() const { return packetType_; }

private:
    void OnChannelPacket(const std::shared_ptr<ChannelPacket>& packet);

    std::atomic<int32_t> lastStreamId_{1};
    bool started_ = false;
    mutable std::recursive_mutex mutex_;
    std::shared_ptr<ChannelDispatcher> channelDispatcher_;
    ChannelPacket::Type packetType_;
    std::map<int32_t, StreamHandler> streamHandlers_;
};

}  // namespace kcx
