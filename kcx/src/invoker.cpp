/*
 * Carries out remote calls on the calling side and keeps the stateful object instances of this
 * channel. InvokeImpl opens an answer stream, wraps the call in an invoke packet behind reserved
 * bytes and an invocation header, and sends it through the channel dispatcher. Unless the call is
 * one-way, it then blocks reading the result from that stream. Instances live in a map guarded by
 * one mutex, each with an expiry that GetInstance renews and the watchdog timer enforces.
 */
#include <kcx/invoker.h>

#include <array>
#include <mutex>
#include <stdexcept>

#include <kcx/channel_dispatcher.h>
#include <kcx/channel_packet.h>
#include <kcx/detail/log.h>
#include <kcx/exceptions.h>
#include <kcx/invocation.h>
#include <kcx/nonblocking_virtual_stream.h>
#include <kcx/servant_interface.h>
#include <kcx/virtual_stream_dispatcher.h>
#include "io_sync.h"
#include "wire_integers.h"

namespace kcx {
namespace {

constexpr std::uint32_t kInvokeProtocolVersion = 4;

// The failure of a call's send, kept for the caller, whose wait for the answer it ends.
struct SendFailure {
    // Written by the send-completion callback, and read by the calling thread once its wait for
    // the answer ends.
    std::mutex mutex;
    boost::exception_ptr error;
};

}  // namespace

// The watchdog timer is bound to the servant's I/O context, the same one the destructor uses to
// cancel it.
Invoker::Invoker(std::shared_ptr<ChannelDispatcher> channelDispatcher,
                 std::shared_ptr<VirtualStreamDispatcher> streamDispatcher,
                 std::shared_ptr<ContractRepository> repository, std::uint64_t instanceLifetimeMs)
    : channelDispatcher_(std::move(channelDispatcher)),
      streamDispatcher_(std::move(streamDispatcher)),
      repository_(std::move(repository)),
      lifetime_(static_cast<std::chrono::milliseconds::rep>(instanceLifetimeMs)),
      watchdog_(channelDispatcher_->GetServant()->GetIoContext()) {}

Invoker::~Invoker() {
    // Cancelling runs on the timer's own I/O context, and the destructor waits for it to finish
    // before the timer is destroyed.
    detail::RunOnIoContextAndWait(channelDispatcher_->GetServant()->GetIoContext(), [this] { watchdog_.cancel(); });
}

const std::shared_ptr<LoggerInterface>& Invoker::GetLogger() const { return channelDispatcher_->GetLogger(); }

std::string Invoker::GetName() const { return channelDispatcher_->GetName(); }

ResizableBuffer Invoker::InvokeImpl(std::string_view contract, std::string_view method, const types::Guid& instance,
                                    bool oneWay, bool internal, const std::chrono::milliseconds& timeout,
                                    ResizableBuffer arguments) {
    // The answer stream exists before the invocation leaves, so the answer cannot arrive unrouted.
    const std::int32_t streamId = streamDispatcher_->NextStreamId();
    auto stream = std::make_shared<NonBlockingVirtualStream>(streamId, streamDispatcher_);
    stream->suppressDispose = true;
    stream->Open();
    if (timeout.count() != 0) {
        // The timeout in milliseconds becomes the stream's read timeout; a timeout of zero sets
        // nothing here.
        stream->SetReadTimeout(static_cast<std::uint32_t>(timeout.count()));
    }

    MethodInvokePacketV4 packet;
    packet.contract = std::string(contract);
    packet.method = std::string(method);
    packet.instance = instance;
    packet.one_way = oneWay;
    packet.arguments = std::move(arguments);
    KCX_LOG(GetLogger(), log_level::kDebug, stream->GetName(), "going to invoke {}", ToString(packet));

    ResizableBuffer body = MethodInvokePacketV4::Marshal(std::move(packet));
    // Reserved zero bytes go in front of the encoded packet, and the invocation header then goes
    // in front of those.
    body.ShiftStartOffset(-detail::kInvokeReservedBytes);
    body.SetPosition(0);
    const std::array<std::uint8_t, detail::kInvokeReservedBytes> reserved{};
    body.Write(reserved.data(), reserved.size());
    InvocationHeader header;
    header.stream_id = streamId;
    header.flags = internal ? InvocationFlags::Internal : InvocationFlags::None;
    header.payload = std::move(body);
    ChannelPacket invoke(ChannelPacket::Type::Invoke, InvocationHeader::Marshal(std::move(header)),
                         kInvokeProtocolVersion);

    if (oneWay) {
        channelDispatcher_->SendPacket(std::move(invoke));
        // A one-way call returns an empty buffer at once, without reading an answer.
        return ResizableBuffer(0, 0);
    }
    // The caller waits for the answer only, not for the I/O thread to report the send as well:
    // a send that fails closes the answer stream, which ends the wait, and its error is the
    // call's. A success is not reported at all, so that a packet written at once from this
    // thread does not wake the I/O thread for nothing.
    auto failure = std::make_shared<SendFailure>();
    std::weak_ptr<NonBlockingVirtualStream> weakStream = stream;
    // The callback holds the stream weakly, so a callback that runs after the call has returned
    // does not keep the answer stream alive.
    auto onFailure = [failure, weakStream](boost::future<void> sent) {
        if (!sent.has_exception()) {
            return;
        }
        {
            std::lock_guard lock(failure->mutex);
            failure->error = sent.get_exception_ptr();
        }
        if (auto answer = weakStream.lock()) {
            try {
                // Any error from closing is dropped; the recorded send error is what the caller
                // gets.
                answer->Close();
            } catch (const std::exception&) {
            }
        }
    };
    channelDispatcher_->SendPacketAsync(std::move(invoke), std::move(onFailure), SendReport::kFailureOnly);
    auto sendError = [&failure] {
        std::lock_guard lock(failure->mutex);
        return failure->error;
    };
    MethodInvokeResult result;
    try {
        result = MethodInvokeResult::Unmarshal(*stream);
    } catch (const std::exception&) {
        // When the read failed because the send failed, the send error is rethrown instead of the
        // stream's error.
        if (const boost::exception_ptr error = sendError()) {
            boost::rethrow_exception(error);
        }
        throw;
    }
    // A nonzero code carried in the result is raised as a RuntimeError in the caller.
    if (result.error.GetCode() != 0) {
        KCX_THROW(RuntimeError(result.error.GetCode(), result.error.GetMessage()));
    }
    return std::move(result.payload);
}

Invoker::Clock::time_point Invoker::ExpiryFromNow() const { return Clock::now() + lifetime_; }

// Registers an instance with a fresh expiry. A duplicate id throws and leaves the existing
// instance and its expiry untouched.
void Invoker::SaveInstance(const types::Guid& id, std::any instance) {
    std::lock_guard lock(mutex_);
    if (!instances_.emplace(id, std::move(instance)).second) {
        KCX_THROW(std::runtime_error("The stateful object already exists."));
    }
    // An entry left behind by RemoveInstance must not expire the new instance early.
    for (auto it = expiries_.begin(); it != expiries_.end();) {
        it = it->second == id ? expiries_.erase(it) : std::next(it);
    }
    expiries_.emplace(ExpiryFromNow(), id);
}

std::any Invoker::GetInstance(const types::Guid& id) {
    std::lock_guard lock(mutex_);
    const auto found = instances_.find(id);
    // An unknown or already expired id gives an empty std::any.
    if (found == instances_.end()) {
        return {};
    }
    // Each access renews the lifetime: the instance's expiry entry is replaced by one that falls
    // lifetime_ from now.
    for (auto it = expiries_.begin(); it != expiries_.end(); ++it) {
        if (it->second == id) {
            expiries_.erase(it);
            break;
        }
    }
    expiries_.emplace(ExpiryFromNow(), id);
    return found->second;
}

// Leaves the instance's expiry entry in place; when the watchdog reaches it, erasing the absent id
// does nothing.
void Invoker::RemoveInstance(const types::Guid& id) {
    std::any removed;  // released outside the lock
    std::lock_guard lock(mutex_);
    const auto found = instances_.find(id);
    if (found != instances_.end()) {
        removed = std::move(found->second);
        instances_.erase(found);
    }
}

// Must run on an Invoker owned by a shared_ptr, since it calls shared_from_this. It erases each
// instance whose expiry has passed, then arms the timer to call itself again after
// kWatchdogPeriod.
void Invoker::WatchdogProc() {
    std::lock_guard lock(mutex_);
    const auto now = Clock::now();
    // The loop stops at the first entry not yet due, so it relies on expiries_ being ordered by
    // expiry time.
    while (!expiries_.empty() && expiries_.begin()->first <= now) {
        const types::Guid id = expiries_.begin()->second;
        KCX_LOG(GetLogger(), log_level::kInfo, GetName(), "deleting stateful contract instance id={}",
                types::ToString(id));
        instances_.erase(id);
        expiries_.erase(expiries_.begin());
    }

    std::weak_ptr<Invoker> weak = shared_from_this();
    // A pending wait is cancelled so that only one chain of timer callbacks stays alive; the
    // cancelled handler sees operation_aborted and returns.
    if (waitPending_) {
        watchdog_.cancel();
    }
    watchdog_.expires_after(kWatchdogPeriod);
    waitPending_ = true;
    // The handler holds the invoker weakly, so a pending timer does not keep it alive. It clears
    // waitPending_ before running the next round.
    watchdog_.async_wait([weak](const boost::system::error_code& error) {
        if (error == boost::asio::error::operation_aborted) {
            return;
        }
        if (auto invoker = weak.lock()) {
            {
                std::lock_guard relock(invoker->mutex_);
                invoker->waitPending_ = false;
            }
            invoker->WatchdogProc();
        }
    });
}

}  // namespace kcx
