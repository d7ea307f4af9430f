#pragma once

#include <functional>
#include <string>

#include <boost/thread/future.hpp>

#include <kcx/forward.h>

namespace kcx {

// A packet channel over one transport stream.
class ChannelInterface {
public:
    virtual ~ChannelInterface() = default;

    virtual ServantInterface* GetServant() const = 0;
    virtual StreamInterface* GetStream() const = 0;
    virtual std::string GetName() const = 0;
    virtual const ChannelInfo& GetChannelInfo() const = 0;
    virtual void Start() = 0;
    virtual void Stop() = 0;
    virtual bool IsActive() const = 0;
    // Reads one packet; at most one receive is outstanding at a time.
    virtual void ReceivePacketAsync(std::function<void(boost::future<ChannelPacket>)> handler) = 0;
    // Queues one packet; packets leave in call order, one write at a time.
    virtual void SendPacketAsync(ChannelPacket packet, std::function<void(boost::future<void>)> handler) = 0;
};

}  // namespace kcx
