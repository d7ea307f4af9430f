/*
 * Implements the shared part of virtual streams multiplexed over a VirtualStreamDispatcher. This
 * covers registration by stream id, dispatch of incoming packets by opcode, building and sending
 * ReadRequest, ReadResponse, Reject and Dispose packets, operation timers, and transit mode. In
 * transit mode, relays registered on the stream's dispatcher and on a target dispatcher forward
 * packets between the two under different ids, and the stream itself refuses operations. mutex_
 * guards the opened, registration and transit fields, while inTransit_ is atomic so it can also be
 * checked without the lock.
 */
#include <kcx/virtual_stream_base.h>

#include <chrono>
#include <stdexcept>

#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>

#include <kcx/completion.h>
#include <kcx/detail/log.h>
#include <kcx/servant_interface.h>
#include <kcx/virtual_stream_dispatcher.h>

namespace kcx {
namespace {

using Opcode = VirtualStreamPacket::Opcode;

// Every payload built here reserves kPayloadHeadroom bytes in front of its start.
ResizableBuffer MakePayload(size_t capacity) {
    return ResizableBuffer(capacity, VirtualStreamPacket::kPayloadHeadroom);
}

// The failure's diagnostic text with every line after the first indented, or "<empty>".
std::string IndentedDiagnostic(const boost::exception_ptr& error) {
    // For the text "a\nb" the result is "\na\n  b": the diagnostic starts on its own line and its
    // later lines are indented.
    if (!error) {
        return "<empty>";
    }
    std::string text = DiagnosticText(error);
    std::string out = "\n";
    for (char c : text) {
        out += c;
        if (c == '\n') {
            out += "  ";
        }
    }
    return out;
}

}  // namespace

// The base class is initialized before the members, so dispatcher is still valid when it is read
// for the servant, before it is moved into dispatcher_.
VirtualStreamBase::VirtualStreamBase(int32_t streamId, std::shared_ptr<VirtualStreamDispatcher> dispatcher,
                                     std::string_view kind)
    : AbstractStream(dispatcher->GetServant()),
      streamId_(streamId),
      kind_(kind),
      dispatcher_(std::move(dispatcher)) {}

VirtualStreamBase::~VirtualStreamBase() = default;

bool VirtualStreamBase::IsExtendedProtocol() const { return dispatcher_->IsExtendedProtocol(); }

std::string VirtualStreamBase::GetDispatcherName() const { return dispatcher_->GetName(); }

// For a dispatcher named "d", kind "read" and id 5, the name is "d/read#5".
std::string VirtualStreamBase::GetName() const {
    return GetDispatcherName() + "/" + std::string(kind_) + "#" + std::to_string(streamId_);
}

bool VirtualStreamBase::IsOpened() const {
    std::lock_guard lock(mutex_);
    return opened_;
}

// A stream is opened once. A second Open throws, a nonzero state_ goes to ThrowReopened, and a
// stream in transit cannot be opened.
void VirtualStreamBase::Open() {
    std::lock_guard lock(mutex_);
    ThrowIfInTransit();
    if (opened_) {
        KCX_THROW(std::logic_error("The stream is already opened."));
    }
    if (state_ != 0) {
        ThrowReopened();
    }
    RegisterWithDispatcher();
    opened_ = true;
}

// Used on destruction, so nothing derived from std::exception escapes: a stream in transit is left
// to its relays, and a failing Close is only logged.
void VirtualStreamBase::CloseOnDestruction() noexcept {
    if (IsInTransit()) {
        return;
    }
    try {
        Close();
    } catch (const std::exception& error) {
        KCX_LOG(GetLogger(), log_level::kWarning, GetName(), "failed to close: {}", error.what());
    }
}

void VirtualStreamBase::ThrowIfInTransit() const {
    if (inTransit_.load()) {
        KCX_THROW(std::runtime_error("The stream is in the transit mode."));
    }
}

std::function<void(VirtualStreamPacket&)> VirtualStreamBase::MakeOwnHandler() {
    // The handler holds only a weak reference, so the dispatcher's registration does not keep the
    // stream alive, and packets for a destroyed stream are dropped. shared_from_this requires
    // shared ownership, so this cannot run from the constructor.
    std::weak_ptr<VirtualStreamBase> weak = shared_from_this();
    return [weak](VirtualStreamPacket& packet) {
        if (auto self = weak.lock()) {
            self->OnPacketReceive(packet);
        }
    };
}

void VirtualStreamBase::RegisterWithDispatcher() {
    dispatcher_->RegisterStream(streamId_, MakeOwnHandler(), false);
    registered_ = true;
}

// registered_ is cleared under the lock so a repeated call returns early, while the dispatcher
// call runs after the lock is released. A stream in transit stays registered because its id now
// belongs to a relay.
void VirtualStreamBase::Unregister() {
    {
        std::lock_guard lock(mutex_);
        if (!registered_ || inTransit_.load()) {
            return;
        }
        registered_ = false;
        DropPeerRequests();
    }
    dispatcher_->UnregisterStream(streamId_);
}

void VirtualStreamBase::OnPacketReceive(VirtualStreamPacket& packet) {
    // Packets reaching the stream's own handler during transit are logged and dropped; an opcode
    // outside the four handled cases throws after the switch.
    if (inTransit_.load()) {
        KCX_LOG(GetLogger(), log_level::kError, GetName(),
                "received stream packet as non-transit, while stream is in transit mode (packet: {})",
                ToString(packet));
        return;
    }
    KCX_LOG(GetLogger(), log_level::kTrace, GetName(), "received stream packet (packet: {})", ToString(packet));
    switch (packet.opcode) {
        case Opcode::ReadRequest:
            DispatchReadRequest(packet);
            return;
        case Opcode::ReadResponse:
            DispatchReadResponse(packet);
            return;
        case Opcode::Reject:
            DispatchReject(packet);
            return;
        case Opcode::Dispose:
            DispatchDispose(packet);
            return;
    }
    KCX_THROW(std::runtime_error(detail::Format("Invalid packet opcode {}", static_cast<int>(packet.opcode))));
}

void VirtualStreamBase::SendReadRequest(size_t count, SendHandler handler) {
    KCX_LOG(GetLogger(), log_level::kTrace, GetName(), "send read request (count:{})", count);
    // The count must fit a signed 32-bit value and is sent as 4 little-endian bytes; for example,
    // 1000 (0x3E8) goes out as E8 03 00 00.
    if (count > static_cast<size_t>(INT32_MAX)) {
        KCX_THROW(std::invalid_argument("The requested bytes count is too big."));
    }
    ResizableBuffer payload = MakePayload(4);
    const auto value = static_cast<uint32_t>(count);
    const uint8_t raw[4] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8),
                            static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 24)};
    payload.Write(raw, sizeof raw);
    dispatcher_->SendPacketAsync(
        VirtualStreamPacket(streamId_, Opcode::ReadRequest, sendSequence_++, std::move(payload)), std::move(handler));
}

void VirtualStreamBase::SendReadResponse(IoDeviceInterface& source, size_t count, bool last, SendHandler handler) {
    if (count > static_cast<size_t>(INT32_MAX)) {
        KCX_THROW(std::invalid_argument("The count is too big."));
    }
    // The payload is a one-byte end flag (1 on the last chunk) followed by count bytes read from
    // source, so a capacity of count + 1 fits both.
    ResizableBuffer payload = MakePayload(count + 1);
    const uint8_t endFlag = last ? 1 : 0;
    payload.Write(&endFlag, 1);
    payload.ReadFrom(source, count);
    dispatcher_->SendPacketAsync(
        VirtualStreamPacket(streamId_, Opcode::ReadResponse, sendSequence_++, std::move(payload)), std::move(handler));
}

void VirtualStreamBase::SendReadResponse(ResizableBuffer payload, bool last, SendHandler handler, SendReport report) {
    if (payload.GetSize() > static_cast<size_t>(INT32_MAX)) {
        KCX_THROW(std::invalid_argument("The count is too big."));
    }
    // Moving the start back one byte places the end flag in front of the existing data without
    // copying it; the buffer must therefore have at least one byte of headroom.
    payload.ShiftStartOffset(-1);
    payload.SetPosition(0);
    const uint8_t endFlag = last ? 1 : 0;
    payload.Write(&endFlag, 1);
    dispatcher_->SendPacketAsync(
        VirtualStreamPacket(streamId_, Opcode::ReadResponse, sendSequence_++, std::move(payload)), std::move(handler),
        report);
}

void VirtualStreamBase::SendReject(Opcode rejected, SendHandler handler) {
    KCX_LOG(GetLogger(), log_level::kTrace, GetName(), "sending reject (opcode:{})", ToString(rejected));
    // A Reject carries the rejected opcode in its sequence field instead of a counter; widening
    // through int16 and int32 keeps the sign, so -1 would become 0xFFFFFFFF.
    const auto sequence = static_cast<uint32_t>(static_cast<int32_t>(static_cast<int16_t>(rejected)));
    dispatcher_->SendPacketAsync(VirtualStreamPacket(streamId_, Opcode::Reject, sequence, MakePayload(0)),
                                 std::move(handler));
}

void VirtualStreamBase::SendDispose(SendHandler handler) {
    KCX_LOG(GetLogger(), log_level::kTrace, GetName(), "{}", "sending dispose");
    dispatcher_->SendPacketAsync(VirtualStreamPacket(streamId_, Opcode::Dispose, sendSequence_++, MakePayload(0)),
                                 std::move(handler));
}

void VirtualStreamBase::StartTimer(const std::shared_ptr<AbstractOperationContext>& context, int64_t timeoutNs,
                                   std::function<void(const boost::system::error_code&)> onExpiry) {
    context->timer.expires_after(std::chrono::nanoseconds(timeoutNs));
    context->timer.async_wait(std::move(onExpiry));
}

void VirtualStreamBase::CancelTimer(const std::shared_ptr<AbstractOperationContext>& context) {
    // A default time_point expiry marks a timer that StartTimer never armed; a null context is
    // ignored too.
    if (!context || context->timer.expiry() == boost::asio::steady_timer::time_point()) {
        return;  // never armed
    }
    auto& io = GetServant()->GetIoContext();
    // The timer is cancelled directly only on the I/O thread; elsewhere the cancel is posted, and
    // the lambda's copy of context keeps the timer alive until it runs.
    if (io.get_executor().running_in_this_thread()) {
        context->timer.cancel();
        return;
    }
    // No waiting here: an I/O thread that has already ended would never run the job.
    boost::asio::post(io, [context] { context->timer.cancel(); });
}

// Returns the id under which target reaches this stream: the own id when target is the stream's
// own dispatcher, the existing transit id on a repeat call for the same target, and otherwise a
// new id from target. A different target while already in transit, or any pending operation,
// throws.
int32_t VirtualStreamBase::EstablishTransit(const std::shared_ptr<VirtualStreamDispatcher>& target) {
    if (target == dispatcher_) {
        return streamId_;
    }
    std::lock_guard lock(mutex_);
    if (transitDispatcher_ == target && transitStreamId_) {
        return *transitStreamId_;
    }
    if (transitDispatcher_) {
        KCX_THROW(std::runtime_error("The stream is already in the transit state."));
    }
    if (HasPendingOperations()) {
        KCX_THROW(std::runtime_error(
            "Failed to set stream to the transit state. The selected stream has some pending operations."));
    }
    const int32_t transitId = target->NextStreamId();
    const int32_t ownId = streamId_;
    std::weak_ptr<VirtualStreamDispatcher> weakOwn = dispatcher_;
    std::weak_ptr<VirtualStreamDispatcher> weakTarget = target;

    // The relays capture only the ids and weak dispatcher references, not the stream, so neither
    // dispatcher keeps the other alive and the stream may be destroyed while forwarding goes on.
    target->RegisterStream(
        transitId,
        [ownId, weakOwn, weakTarget](VirtualStreamPacket& packet) {
            OnTransitPacketReceive(weakTarget.lock(), packet, ownId, weakOwn.lock());
        },
        false);
    dispatcher_->RegisterStream(
        ownId,
        [transitId, weakOwn, weakTarget](VirtualStreamPacket& packet) {
            OnTransitPacketReceive(weakOwn.lock(), packet, transitId, weakTarget.lock());
        },
        true);
    transitDispatcher_ = target;
    transitStreamId_ = transitId;
    inTransit_ = true;
    KCX_LOG(GetLogger(), log_level::kInfo, GetName(), "transit mode enabled (transit_stream_id={} at {})", transitId,
            target->GetName());
    return transitId;
}

void VirtualStreamBase::CancelTransit() {
    // Does nothing when no transit id is set, so a repeated call is harmless; registered_ is set
    // again so that a later Unregister removes the restored own handler.
    std::lock_guard lock(mutex_);
    if (!transitStreamId_) {
        return;
    }
    const int32_t transitId = *transitStreamId_;
    transitStreamId_.reset();
    inTransit_ = false;
    dispatcher_->RegisterStream(streamId_, MakeOwnHandler(), true);
    registered_ = true;
    transitDispatcher_->UnregisterStream(transitId);
    transitDispatcher_.reset();
}

// Forwards one packet from source to target, rewriting its id to remoteStreamId. A Reject or
// Dispose removes the relay on both sides. When target is gone, the packet is dropped, the relay
// on source is removed and a Dispose is sent back on source. A failed send to target is also
// answered with a Dispose on source.
void VirtualStreamBase::OnTransitPacketReceive(const std::shared_ptr<VirtualStreamDispatcher>& source,
                                               VirtualStreamPacket& packet, int32_t remoteStreamId,
                                               const std::shared_ptr<VirtualStreamDispatcher>& target) {
    if (!source) {
        // The dispatcher that delivered the packet is being destroyed (its Stop hands out local
        // Disposes): there is nothing to unregister from or to answer on, but the far side can
        // still learn that the stream is gone.
        if (target) {
            target->UnregisterStream(remoteStreamId);
            packet.id = remoteStreamId;
            target->SendPacketAsync(std::move(packet), {});
        }
        return;
    }
    KCX_LOG(source->GetLogger(), log_level::kTrace, source->GetName(),
            "received transit stream packet (packet: {}, remote_stream_id: {})", ToString(packet), remoteStreamId);

    const bool ends = packet.opcode == Opcode::Reject || packet.opcode == Opcode::Dispose;
    if (ends || !target) {
        source->UnregisterStream(packet.id);
        if (target) {
            target->UnregisterStream(remoteStreamId);
        }
    }
    if (!target) {
        KCX_LOG(source->GetLogger(), log_level::kInfo, source->GetName(),
                "unable to deliver transit packet, remote dispatcher is gone, sending dispose (source_packet: {})",
                ToString(packet));
        source->SendPacketAsync(VirtualStreamPacket(packet.id, Opcode::Dispose, 0, MakePayload(0)), {});
        return;
    }
    // The arrival id is kept because packet.id is overwritten and the packet is moved into the
    // send.
    const int32_t arrivedId = packet.id;
    packet.id = remoteStreamId;
    target->SendPacketAsync(std::move(packet), [source, arrivedId](boost::future<void> result) {
        if (!result.has_exception()) {
            return;
        }
        KCX_LOG(source->GetLogger(), log_level::kInfo, source->GetName(),
                "failed to send transit packet, sending dispose: {}", IndentedDiagnostic(result.get_exception_ptr()));
        source->SendPacketAsync(VirtualStreamPacket(arrivedId, Opcode::Dispose, 0, MakePayload(0)), {});
    });
}

namespace {

// Checks in a fixed precedence: a too large count, then a closed stream, then a peer dispose, then
// a pending operation. An empty pointer means the operation may proceed.
boost::exception_ptr Refusal(bool countTooBig, bool opened, bool disposedByPeer, bool pending) {
    if (countTooBig) {
        return KCX_ERROR_PTR(std::invalid_argument("The count is too big."));
    }
    if (!opened) {
        return KCX_ERROR_PTR(IoStreamClosedError());
    }
    if (disposedByPeer) {
        return KCX_ERROR_PTR(IoStreamDisposedError());
    }
    if (pending) {
        return KCX_ERROR_PTR(IoStreamOperationPendingError());
    }
    return {};
}

}  // namespace

// Returns true when the operation may start. Otherwise the handler is completed with the refusal
// through the I/O context and false is returned, while transit and an empty handler throw instead.
bool VirtualStreamBase::Admit(Handler& handler, bool countTooBig, bool disposedByPeer, bool pending) {
    ThrowIfInTransit();
    if (!handler) {
        KCX_THROW(std::runtime_error("The handler is empty."));
    }
    boost::exception_ptr refusal = Refusal(countTooBig, opened_, disposedByPeer, pending);
    if (!refusal) {
        return true;
    }
    detail::PostCompleteWithError<size_t>(GetServant()->GetIoContext(), std::move(handler), std::move(refusal));
    return false;
}

// The synchronous counterpart of Admit: the same refusal is thrown to the caller instead of
// reaching a handler.
void VirtualStreamBase::AdmitOrThrow(bool countTooBig, bool disposedByPeer, bool pending) {
    ThrowIfInTransit();
    if (boost::exception_ptr refusal = Refusal(countTooBig, opened_, disposedByPeer, pending)) {
        boost::rethrow_exception(refusal);
    }
}

}  // namespace kcx
