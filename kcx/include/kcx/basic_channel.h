#pragma once

#include <deque>
#include <memory>
#include <mutex>
#include <optional>

#include <boost/exception_ptr.hpp>

#include <kcx/channel_info.h>
#include <kcx/channel_interface.h>
#include <kcx/channel_packet.h>
#include <kcx/resizable_buffer.h>

namespace kcx {

// Frames channel packets onto a transport stream: a FIFO send queue with one write on the stream
// at a time, and one packet read at a time on request. Must be owned by a std::shared_ptr.
//
// A write that fails (or is cut off by a cancel) leaves the peer's framing in an unknown state, so
// the channel then stops, fails what is queued and refuses every later write on this stream.
class BasicChannel : public ChannelInterface, public std::enable_shared_from_this<BasicChannel> {
public:
    BasicChannel(std::shared_ptr<StreamInterface> stream, ChannelInfo info);
    // Destroying an active channel is a usage error: it is reported to the servant's logger and
    // the channel is stopped.
    ~BasicChannel() override;

    BasicChannel(const BasicChannel&) = delete;
    BasicChannel& operator=(const BasicChannel&) = delete;

    ServantInterface* GetServant() const override;
    StreamInterface* GetStream() const override;
    std::string GetName() const override;
    const ChannelInfo& GetChannelInfo() const override;
    void Start() override;
    // Ends a pending receive (its handler gets an operation abort) and fails every queued packet
    // with an operation abort; a write already on the stream completes on its own.
    void Stop() override;
    bool IsActive() const override;
    void ReceivePacketAsync(std::function<void(boost::future<ChannelPacket>)> handler) override;
    void SendPacketAsync(ChannelPacket packet, std::function<void(boost::future<void>)> handler) override;
    // With kFailureOnly a packet that finds the channel idle is written from the calling thread
    // as far as the stream takes it at once; only what is left goes through the queue.
    void SendPacketAsync(ChannelPacket packet, std::function<void(boost::future<void>)> handler,
                         SendReport report) override;

    // A packet that had been read whole when a failed write stopped the channel: its receive then
    // reports the failure instead, but what the peer said before the connection broke (a refusal,
    // say) is kept here for whoever reads the rest of the stream. Empty when there is none.
    std::optional<ChannelPacket> TakePacketLeftByWriteFailure();

private:
    struct SendPacketTask {
        ResizableBuffer buffer;
        std::function<void(boost::future<void>)> handler;
        SendReport report = SendReport::kAlways;
    };
    using TaskQueue = std::deque<std::shared_ptr<SendPacketTask>>;

    void SendNextPacket(bool onlyIfIdle);
    void OnPacketSent(const std::shared_ptr<SendPacketTask>& task, boost::future<size_t> result);
    void OnPacketReceived(const std::function<void(boost::future<ChannelPacket>)>& handler,
                          boost::future<ChannelPacket> result);
    // Clears the active flag and takes the queue out; called with the mutex held.
    TaskQueue StopLocked(const boost::exception_ptr& reason);

    mutable std::mutex mutex_;
    std::shared_ptr<StreamInterface> stream_;
    bool active_ = false;
    bool receivePending_ = false;
    // The pending receive was ended by a stop; it must not deliver data even if the channel has
    // been started again before its completion runs.
    bool receiveAborted_ = false;
    // Why the channel last stopped on its own (a failed write); empty after an explicit Stop.
    boost::exception_ptr stopReason_;
    // Set for good once a write failed: the stream's framing can no longer be trusted.
    boost::exception_ptr writeFailure_;
    ChannelInfo info_;
    TaskQueue sendQueue_;
    bool sending_ = false;
    std::optional<ChannelPacket> leftByWriteFailure_;
};

}  // namespace kcx
