/*
 * Routes virtual stream packets between one packet type on a shared ChannelDispatcher and
 * per-stream handlers keyed by stream id. Start subscribes to that packet type, and Stop
 * unsubscribes and sends each registered handler a Dispose packet. OnChannelPacket decodes each
 * incoming payload into a VirtualStreamPacket and passes it to the handler registered for its id.
 * Packets for ids with no handler are answered with a Reject. Outgoing packets are marshalled and
 * sent on the same packet type. mutex_ guards started_ and streamHandlers_, but handlers are
 * always called after the lock is released.
 */
#include <kcx/virtual_stream_dispatcher.h>

#include <stdexcept>

#include <kcx/channel_dispatcher.h>
#include <kcx/completion.h>
#include <kcx/detail/log.h>

namespace kcx {

// Nothing is subscribed until Start, so a freshly built dispatcher receives no packets.
VirtualStreamDispatcher::VirtualStreamDispatcher(std::shared_ptr<ChannelDispatcher> channelDispatcher,
                                                 ChannelPacket::Type packetType)
    : channelDispatcher_(std::move(channelDispatcher)),
      packetType_(packetType) {}

// A destructor must not throw, so a failure in Stop is logged and swallowed.
VirtualStreamDispatcher::~VirtualStreamDispatcher() {
    try {
        Stop();
    } catch (const std::exception&) {
        KCX_LOG(GetLogger(), log_level::kError, GetName(), "failed to stop\n{}",
                DiagnosticText(detail::CurrentErrorPtr()));
    }
}

void VirtualStreamDispatcher::Start() {
    std::lock_guard lock(mutex_);
    if (started_) {
        return;
    }
    KCX_LOG(GetLogger(), log_level::kDebug, GetName(), "start listening (packet_type={})", ToString(packetType_));
    started_ = true;
    // shared_from_this requires that this object is already owned by a std::shared_ptr before
    // Start is called.
    std::weak_ptr<VirtualStreamDispatcher> weak = shared_from_this();
    // The callback holds only a weak_ptr, so the channel dispatcher does not keep this object
    // alive. Packets that arrive after it is destroyed are dropped.
    channelDispatcher_->Subscribe(packetType_, [weak](const std::shared_ptr<ChannelPacket>& packet) {
        if (auto self = weak.lock()) {
            self->OnChannelPacket(packet);
        }
    });
}

void VirtualStreamDispatcher::Stop() {
    std::map<int32_t, StreamHandler> disposed;
    {
        std::lock_guard lock(mutex_);
        if (!started_) {
            return;
        }
        KCX_LOG(GetLogger(), log_level::kDebug, GetName(), "stopping virtual stream dispatcher (packet_type={})",
                ToString(packetType_));
        started_ = false;
        // Swapping out the whole map under the lock means handlers registered from now on are not
        // disposed by this Stop call. It also lets the loop below run without mutex_ held.
        disposed.swap(streamHandlers_);
        channelDispatcher_->Unsubscribe(packetType_);
    }
    // std::map iterates in ascending id order.
    for (auto& [id, handler] : disposed) {
        // Each handler gets a Dispose with sequence 0 and an empty payload. It is called outside
        // the lock, so it may call back into RegisterStream or UnregisterStream.
        VirtualStreamPacket dispose(id, VirtualStreamPacket::Opcode::Dispose, 0, ResizableBuffer());
        handler(dispose);
    }
}

// With replace set, an existing handler for id is overwritten. Without it, a duplicate id throws
// and the earlier handler stays in place.
void VirtualStreamDispatcher::RegisterStream(int32_t id, StreamHandler handler, bool replace) {
    std::lock_guard lock(mutex_);
    if (replace) {
        streamHandlers_[id] = std::move(handler);
    } else if (!streamHandlers_.emplace(id, std::move(handler)).second) {
        KCX_THROW(std::runtime_error("The stream is already registered."));
    }
    KCX_LOG(GetLogger(), log_level::kTrace, GetName(), "registered stream (id={})", id);
}

void VirtualStreamDispatcher::UnregisterStream(int32_t id) {
    std::lock_guard lock(mutex_);
    // Erasing an id that was never registered does nothing, and the trace line is logged either
    // way.
    streamHandlers_.erase(id);
    KCX_LOG(GetLogger(), log_level::kTrace, GetName(), "Unregistered stream (id={})", id);
}

bool VirtualStreamDispatcher::IsRegistered(int32_t id) const {
    std::lock_guard lock(mutex_);
    return streamHandlers_.count(id) != 0;
}

void VirtualStreamDispatcher::SendPacketAsync(VirtualStreamPacket packet,
                                              std::function<void(boost::future<void>)> handler, SendReport report) {
    // Marshal takes the payload out of packet, and the result is wrapped in a channel packet of
    // this dispatcher's type.
    ChannelPacket channelPacket(packetType_, packet.Marshal());
    channelDispatcher_->SendPacketAsync(std::move(channelPacket), std::move(handler), report);
}

int32_t VirtualStreamDispatcher::NextStreamId() {
    // Unsigned arithmetic for the wrap; an id still in use (possible after a full wrap) is skipped.
    for (;;) {
        int32_t current = lastStreamId_.load();
        int32_t next = 0;
        do {
            const uint32_t candidate = static_cast<uint32_t>(current) + 1u;
            // Ids stay in 1..INT32_MAX. For example, when current is INT32_MAX the candidate is
            // 2147483648, which exceeds INT32_MAX, so next becomes 1. Zero and negative ids are
            // never handed out.
            next = candidate > static_cast<uint32_t>(INT32_MAX) || candidate == 0 ? 1 : static_cast<int32_t>(candidate);
        } while (!lastStreamId_.compare_exchange_weak(current, next));
        if (!IsRegistered(next)) {
            return next;
        }
    }
}

bool VirtualStreamDispatcher::IsExtendedProtocol() const { return channelDispatcher_->IsExtendedProtocol(); }

ServantInterface* VirtualStreamDispatcher::GetServant() const { return channelDispatcher_->GetServant(); }

const std::shared_ptr<LoggerInterface>& VirtualStreamDispatcher::GetLogger() const {
    return channelDispatcher_->GetLogger();
}

std::string VirtualStreamDispatcher::GetName() const { return channelDispatcher_->GetName(); }

void VirtualStreamDispatcher::OnChannelPacket(const std::shared_ptr<ChannelPacket>& channelPacket) {
    // The payload is moved out of the shared channel packet, so its payload is left moved-from
    // after decoding.
    VirtualStreamPacket packet(std::move(channelPacket->payload));
    StreamHandler handler;
    {
        std::lock_guard lock(mutex_);
        const auto found = streamHandlers_.find(packet.id);
        if (found != streamHandlers_.end()) {
            // The handler is copied rather than called under the lock, so it may unregister its
            // own stream while it runs.
            handler = found->second;
        }
    }
    if (handler) {
        handler(packet);
        return;
    }
    // A Reject is never answered, so two sides cannot reject each other's Rejects forever.
    if (packet.opcode == VirtualStreamPacket::Opcode::Reject) {
        return;
    }
    // The rejected opcode is sign-extended from 16 bits before it becomes the unsigned sequence. A
    // 16-bit value of -2 becomes 0xFFFFFFFE, and 5 stays 5.
    const auto rejected = static_cast<uint32_t>(static_cast<int32_t>(static_cast<int16_t>(packet.opcode)));
    // The empty buffer is given kPayloadHeadroom so Marshal has room to put the header in front of
    // it. The empty handler means no completion is reported.
    SendPacketAsync(VirtualStreamPacket(packet.id, VirtualStreamPacket::Opcode::Reject, rejected,
                                        ResizableBuffer(0, VirtualStreamPacket::kPayloadHeadroom)),
                    {});
}

}  // namespace kcx
