#pragma once

#include <functional>
#include <string>

#include <boost/thread/future.hpp>

#include <kcx/forward.h>

namespace kcx {

// Which completions of a send its handler hears: every one, or only a failure. A caller that
// learns of the packet's arrival otherwise (the answer to a call) asks for failures only, and a
// packet that leaves at once then needs no hand-off to the I/O thread.
enum class SendReport { kAlways, kFailureOnly };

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
    // As above; with kFailureOnly the handler may not hear of a success.
    virtual void SendPacketAsync(ChannelPacket packet, std::function<void(boost::future<void>)> handler,
                                 SendReport report) = 0;
};

}  // namespace kcx
