/*
 * Runs one end of an RPC connection. Start wires a ChannelDispatcher to the channel and routes
 * Disconnect and Invoke packets to this object, while a VirtualStreamDispatcher carries stream
 * traffic. An Invoke packet is decoded in the dispatcher's callback. Serve then runs on the
 * servant's executor, resolves the contract instance, calls it and writes the result back over the
 * invoke's virtual stream. Teardown runs once, through either Stop (local, sends a Disconnect) or
 * OnDisconnect (peer packet or receive error); both are gated by started_. Nested endpoints
 * carried over this connection are kept in a list, swept by a watchdog timer when idle, and ended
 * with their carrier.
 */
#include <kcx/endpoint.h>

#include <limits>
#include <thread>

#include <kcx/advanced_serialization.h>
#include <kcx/blocking_virtual_stream.h>
#include <kcx/channel_dispatcher.h>
#include <kcx/channel_interface.h>
#include <kcx/channel_packet.h>
#include <kcx/contract_repository.h>
#include <kcx/detail/log.h>
#include <kcx/exceptions.h>
#include <kcx/invoker.h>
#include <kcx/nonblocking_virtual_stream.h>
#include <kcx/rpc_config.h>
#include <kcx/servant.h>
#include <kcx/stream_interface.h>
#include <kcx/virtual_stream_dispatcher.h>
#include "io_sync.h"
#include "wire_integers.h"

namespace kcx {
namespace {

// Invoke flag bits this side does not handle; an invoke with any of them set is logged and dropped
// in OnInvoke.
constexpr std::uint32_t kUnsupportedFlags = 1 | 2 | 4;
// Head room passed to the Disconnect payload buffer built in SendDisconnect.
constexpr std::size_t kDisconnectHeadRoom = 128;

// Monotonic time in nanoseconds, the unit of lastActivity_ and of the idle comparison in
// WatchdogProc; steady_clock keeps wall-clock changes out of the idle checks.
std::int64_t SteadyNowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace

// Members are built as a chain: the channel dispatcher wraps the channel, the stream dispatcher
// takes Stream packets from it, and the invoker uses both. With no config, the stateful instance
// lifetime falls back to a default-constructed RpcConfig's value. lastActivity_ starts at the
// minimum int64, so until OnInvoke stamps it, any watchdog sweep of a parent counts this endpoint
// as idle.
Endpoint::Endpoint(const std::shared_ptr<const RpcConfig>& config, std::shared_ptr<ChannelInterface> channel,
                   std::shared_ptr<InvokeFilterInterface> filter, std::shared_ptr<ContractRepository> repository)
    : config_(config),
      channel_(std::move(channel)),
      channelDispatcher_(std::make_shared<ChannelDispatcher>(channel_)),
      streamDispatcher_(std::make_shared<VirtualStreamDispatcher>(channelDispatcher_, ChannelPacket::Type::Stream)),
      invoker_(std::make_shared<Invoker>(
          channelDispatcher_, streamDispatcher_, repository,
          config_ ? config_->statefulInstanceLifetime : RpcConfig{}.statefulInstanceLifetime)),
      filter_(std::move(filter)),
      repository_(std::move(repository)),
      sweepTimer_(channel_->GetServant()->GetIoContext()),
      lastActivity_(std::numeric_limits<std::int64_t>::min()) {
    // Only the invoker's proc starts here; this endpoint's own sweep needs shared_from_this, which
    // cannot be used in a constructor, and is started through StartWatchdog.
    invoker_->WatchdogProc();
}

// Cancels the sweep timer so no pending wait outlives the object; the wait's handler holds only a
// weak pointer.
Endpoint::~Endpoint() { StopWatchdog(); }

ServantInterface* Endpoint::GetServant() const { return channel_->GetServant(); }

const std::shared_ptr<LoggerInterface>& Endpoint::GetLogger() const { return GetServant()->GetLogger(); }

std::string Endpoint::GetName() const { return channel_->GetName(); }

const ChannelInfo& Endpoint::GetChannelInfo() const { return channel_->GetChannelInfo(); }

void Endpoint::SetDisconnectHandler(DisconnectHandler handler) {
    // previous is declared before the lock, so it is destroyed after the lock is released: the old
    // handler and whatever it captures are freed outside handlerMutex_.
    DisconnectHandler previous;
    std::lock_guard lock(handlerMutex_);
    previous = std::exchange(disconnectHandler_, std::move(handler));
}

void Endpoint::SetCryptoTransform(CryptoTransform&& transform) {
    // Handed straight to the channel dispatcher; the endpoint keeps no copy of the transform.
    channelDispatcher_->SetCryptoTransform(std::move(transform));
}

void Endpoint::SetPeerUserTags(UserTags tags) {
    // peerUserTags_ shares handlerMutex_ with the disconnect handler; GetPeerUserTags returns a
    // copy taken under the same lock.
    std::lock_guard lock(handlerMutex_);
    peerUserTags_ = std::move(tags);
}

Endpoint::UserTags Endpoint::GetPeerUserTags() const {
    std::lock_guard lock(handlerMutex_);
    return peerUserTags_;
}

void Endpoint::Start() {
    // Only the 0 to 1 transition proceeds, so a second Start does nothing; Stop and OnDisconnect
    // make the reverse transition, which lets teardown run once.
    std::uint8_t expected = 0;
    if (!started_.compare_exchange_strong(expected, 1)) {
        return;
    }
    KCX_LOG(GetLogger(), log_level::kDebug, GetName(), "starting endpoint");
    // Handlers capture a weak pointer so the dispatcher's subscriptions do not keep the endpoint
    // alive; once the endpoint is gone, they do nothing.
    std::weak_ptr<Endpoint> weak = shared_from_this();

    // A receive that fails ends the connection as a Disconnect from the peer would.
    channelDispatcher_->SetErrorHandler([weak](const boost::exception_ptr& error) {
        if (auto endpoint = weak.lock()) {
            endpoint->OnDisconnect(detail::MakeErrorFuture<void>(error));
        }
    });
    // Subscriptions are registered before either dispatcher starts, so no packet arrives without
    // its handler in place.
    channelDispatcher_->Subscribe(ChannelPacket::Type::Disconnect,
                                  [weak](const std::shared_ptr<ChannelPacket>& packet) {
                                      if (auto endpoint = weak.lock()) {
                                          endpoint->OnDisconnectPacket(*packet);
                                      }
                                  });
    channelDispatcher_->Subscribe(ChannelPacket::Type::Invoke, [weak](const std::shared_ptr<ChannelPacket>& packet) {
        auto endpoint = weak.lock();
        if (!endpoint) {
            return;
        }
        KCX_LOG(endpoint->GetLogger(), log_level::kTrace, endpoint->GetName(), "received invoke packet");
        // Failures in decoding or submitting an invoke are logged here instead of propagating into
        // the dispatcher's callback.
        try {
            endpoint->OnInvoke(*packet);
        } catch (const std::exception& e) {
            KCX_LOG(endpoint->GetLogger(), log_level::kError, endpoint->GetName(),
                    "failed to process invoke packet.\n{}", DiagnosticText(e));
        }
    });
    streamDispatcher_->Start();
    channelDispatcher_->Start();
}

void Endpoint::OnDisconnectPacket(ChannelPacket& packet) {
    try {
        KCX_LOG(GetLogger(), log_level::kInfo, GetName(), "received disconnect packet");
        // Becomes a ready future for a clean close (code 0), or an error future carrying the
        // peer's code and message; the disconnect handler receives it.
        boost::future<void> reason;
        try {
            ResizableBuffer& payload = packet.payload;
            payload.SetPosition(0);
            BasicReader reader(payload);
            // Mirrors SendDisconnect's layout: an int32 code, followed by a string only when the
            // code is nonzero.
            const auto code = reader.ReadInteger<std::int32_t>();
            if (code == 0) {
                reason = detail::MakeReadyFuture<void>();
            } else {
                std::string message;
                reader >> message;
                reason = detail::MakeErrorFuture<void>(KCX_ERROR_PTR(RuntimeError(code, std::move(message))));
            }
        } catch (const std::exception&) {
            // A malformed payload still ends the connection, with a generic error as the reason.
            reason = detail::MakeErrorFuture<void>(
                KCX_ERROR_PTR(std::runtime_error("Failed to decode the received disconnect from peer message.")));
        }
        OnDisconnect(std::move(reason));
    } catch (const std::exception& e) {
        KCX_LOG(GetLogger(), log_level::kError, GetName(), "exception occurred while processing disconnect packet.\n{}",
                DiagnosticText(e));
    }
}

void Endpoint::OnDisconnect(boost::future<void> reason) {
    // Only a started endpoint tears down; if Stop or an earlier OnDisconnect has already set
    // started_ to 0, this returns and the handler is not called again.
    std::uint8_t expected = 1;
    if (!started_.compare_exchange_strong(expected, 0)) {
        return;
    }
    streamDispatcher_->Stop();
    channelDispatcher_->Stop();
    // Close errors are ignored: the connection is ending either way.
    try {
        if (StreamInterface* stream = channel_->GetStream()) {
            stream->Close();
        }
    } catch (const std::exception&) {
    }
    // The nested connections ran over this one and are gone with it. Their Stop would wait,
    // on this very I/O thread, for a Disconnect to be written: end them the same way instead.
    std::list<std::shared_ptr<Endpoint>> nested;
    {
        std::lock_guard lock(mutex_);
        nested.swap(virtualEndpoints_);
    }
    for (const auto& endpoint : nested) {
        endpoint->OnDisconnect(detail::MakeErrorFuture<void>(
            KCX_ERROR_PTR(std::runtime_error("The connection that carried this endpoint has ended."))));
    }
    nested.clear();

    DisconnectHandler handler;
    {
        std::lock_guard lock(handlerMutex_);
        handler = disconnectHandler_;
    }
    if (!handler) {
        return;
    }
    // boost::future is move-only while std::function needs a copyable callable, so the future sits
    // behind a shared_ptr and is moved out when the task runs.
    auto shared = std::make_shared<boost::future<void>>(std::move(reason));
    try {
        // Runs on the servant's executor, not in the caller's context, which for a received packet
        // is the dispatcher's callback.
        SubmitToExecutor(*GetServant(), [handler, shared] { handler(std::move(*shared)); });
    } catch (const std::exception& e) {
        KCX_LOG(GetLogger(), log_level::kWarning, GetName(), "failed to submit disconnect callback.\n{}",
                DiagnosticText(e));
    }
}

void Endpoint::SendDisconnect(const RuntimeError& reason, std::function<void(boost::future<void>)> handler) {
    // Payload is an int32 code, then the message string only for a nonzero code; for example, code
    // 0 yields just the code, which OnDisconnectPacket reads as a clean close.
    ResizableBuffer payload(16, kDisconnectHeadRoom);
    BasicWriter writer(payload);
    writer.WriteInteger<std::int32_t>(reason.GetCode());
    if (reason.GetCode() != 0) {
        writer.WriteString(reason.GetMessage());
    }
    channelDispatcher_->SendPacketAsync(ChannelPacket(ChannelPacket::Type::Disconnect, std::move(payload), 0, 0),
                                        std::move(handler));
}

void Endpoint::Stop() {
    // Same 1 to 0 gate as OnDisconnect, so a local Stop and a peer disconnect never both tear
    // down.
    std::uint8_t expected = 1;
    if (!started_.compare_exchange_strong(expected, 0)) {
        return;
    }
    KCX_LOG(GetLogger(), log_level::kTrace, GetName(), "stopping endpoint");
    // Nested endpoints are stopped first, each sending its own Disconnect, before this endpoint's
    // stream dispatcher stops.
    CloseVirtualEndpoints();
    streamDispatcher_->Stop();
    if (channel_->IsActive()) {
        // The receive loop ends with the dispatcher; the channel comes back only to send.
        channelDispatcher_->Stop();
        channel_->Start();
        KCX_LOG(GetLogger(), log_level::kTrace, GetName(), "sending disconnect packet");
        // The send completes through a callback; the promise turns it into a future so this thread
        // can block until the Disconnect is written or fails.
        auto sent = std::make_shared<boost::promise<void>>();
        auto done = sent->get_future();
        SendDisconnect(RuntimeError(0, std::string()), [sent](boost::future<void> result) {
            try {
                result.get();
                sent->set_value();
            } catch (...) {
                sent->set_exception(boost::current_exception());
            }
        });
        try {
            // A failed send is only logged at debug level; Stop still stops the channel and closes
            // the stream.
            done.get();
            KCX_LOG(GetLogger(), log_level::kTrace, GetName(), "sent disconnect packet successfully");
        } catch (const std::exception& e) {
            KCX_LOG(GetLogger(), log_level::kDebug, GetName(),
                    "exception occurred while sending disconnect packet.\n{}", DiagnosticText(e));
        }
        channel_->Stop();
        // Gives the peer time to read the packet before the stream closes.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    try {
        StreamInterface* stream = channel_->GetStream();
        // The IsOpened check skips a stream that is already closed; close errors are ignored.
        if (stream != nullptr && stream->IsOpened()) {
            stream->Close();
        }
    } catch (const std::exception&) {
    }
}

void Endpoint::AddVirtualEndpoint(std::shared_ptr<Endpoint>&& endpoint) {
    // Registration is what lets Stop, OnDisconnect and the watchdog sweep reach the nested
    // endpoint.
    std::lock_guard lock(mutex_);
    virtualEndpoints_.push_back(std::move(endpoint));
}

std::list<std::shared_ptr<Endpoint>> Endpoint::GetVirtualEndpoints() const {
    std::lock_guard lock(mutex_);
    return virtualEndpoints_;
}

void Endpoint::CloseVirtualEndpoints() {
    // The list is swapped out under the lock and each Stop runs outside it: a child Stop can block
    // on its Disconnect send and a 100 ms sleep, and holding mutex_ for that would stall
    // AddVirtualEndpoint and the sweep.
    std::list<std::shared_ptr<Endpoint>> taken;
    {
        std::lock_guard lock(mutex_);
        taken.swap(virtualEndpoints_);
    }
    for (const auto& endpoint : taken) {
        try {
            // A child that throws is logged and the remaining children are still stopped.
            endpoint->Stop();
        } catch (const std::exception& e) {
            KCX_LOG(GetLogger(), log_level::kWarning, GetName(), "Failed to stop virtual endpoint {}: {}",
                    endpoint->GetName(), DiagnosticText(e));
        }
    }
}

void Endpoint::StartWatchdog() { WatchdogProc(); }

void Endpoint::WatchdogProc() {
    // One sweep removes and stops nested endpoints idle for kIdleLimit or longer, then rearms the
    // timer for kSweepPeriod. Example for a 60 s limit at now = 100 s: last = 39 s gives 39 <= 40,
    // so it is taken; last = 41 s stays.
    const std::int64_t now = SteadyNowNs();
    const std::int64_t idleLimit = std::chrono::duration_cast<std::chrono::nanoseconds>(kIdleLimit).count();
    std::list<std::shared_ptr<Endpoint>> due;
    {
        std::lock_guard lock(mutex_);
        for (auto it = virtualEndpoints_.begin(); it != virtualEndpoints_.end();) {
            const std::int64_t last = (*it)->lastActivity_.load();
            if (last <= now - idleLimit) {
                // splice moves the node out without copying; the post-increment advances the
                // iterator before its node leaves the list, so the loop stays valid.
                due.splice(due.end(), virtualEndpoints_, it++);
            } else {
                ++it;
            }
        }
    }
    // Stopped outside mutex_, since each Stop can block on sending a Disconnect.
    for (const auto& endpoint : due) {
        try {
            endpoint->Stop();
        } catch (const std::exception& e) {
            KCX_LOG(GetLogger(), log_level::kWarning, GetName(), "Failed to stop virtual endpoint {}: {}",
                    endpoint->GetName(), DiagnosticText(e));
        }
    }
    due.clear();

    std::weak_ptr<Endpoint> weak = shared_from_this();
    // A wait still pending, for example when StartWatchdog runs while a sweep is scheduled, is
    // cancelled so that only one wait is outstanding; its handler sees operation_aborted and does
    // not reschedule.
    if (sweepPending_) {
        sweepTimer_.cancel();
    }
    sweepTimer_.expires_after(kSweepPeriod);
    sweepPending_ = true;
    // The handler holds a weak pointer, so a destroyed endpoint ends the cycle.
    sweepTimer_.async_wait([weak](const boost::system::error_code& error) {
        if (error == boost::asio::error::operation_aborted) {
            return;
        }
        if (auto endpoint = weak.lock()) {
            endpoint->sweepPending_ = false;
            endpoint->WatchdogProc();
        }
    });
}

void Endpoint::StopWatchdog() {
    try {
        // The cancel is run on the servant's I/O context, where the timer's waits complete, and
        // this call waits for it; a failure is logged rather than thrown from the destructor.
        detail::RunOnIoContextAndWait(GetServant()->GetIoContext(), [this] { sweepTimer_.cancel(); });
    } catch (const std::exception& e) {
        KCX_LOG(GetLogger(), log_level::kError, GetName(), "Failed to stop watchdog: {}", DiagnosticText(e));
    }
}

std::shared_ptr<BlockingVirtualStream> Endpoint::CreateBlockingStream() {
    // Takes a fresh stream id from the dispatcher and opens the stream before handing it out.
    auto stream = std::make_shared<BlockingVirtualStream>(streamDispatcher_->NextStreamId(), streamDispatcher_);
    stream->Open();
    return stream;
}

// ---- served invocation ----

void Endpoint::OnInvoke(ChannelPacket& packet) {
    // Stamps activity that the parent's watchdog sweep compares against kIdleLimit.
    lastActivity_.exchange(SteadyNowNs());
    // subCode carries the invoke protocol version; only 2 and 4 are served below.
    const std::uint32_t version = packet.subCode;
    InvocationHeader header = InvocationHeader::Unmarshal(std::move(packet.payload));

    auto stream = std::make_shared<NonBlockingVirtualStream>(header.stream_id, streamDispatcher_);
    stream->suppressDispose = true;
    stream->Open();

    if ((static_cast<std::uint32_t>(header.flags) & kUnsupportedFlags) != 0) {
        KCX_LOG(GetLogger(), log_level::kWarning, GetName(),
                "received unsupported invoke flags {}, invoke will be ignored", ToString(header.flags));
        return;
    }
    if (version != 2 && version != 4) {
        KCX_LOG(GetLogger(), log_level::kError, GetName(), "received unsupported invoke protocol version {}", version);
        return;
    }
    // Skips detail::kInvokeReservedBytes at the front of the header payload, then decodes the rest
    // as a V4 method invoke; a version 2 invoke is decoded the same way.
    header.payload.ShiftStartOffset(detail::kInvokeReservedBytes);
    SimpleInvoke(MethodInvokePacketV4::Unmarshal(header.payload), std::move(stream));
}

void Endpoint::SimpleInvoke(MethodInvokePacketV4 packet, std::shared_ptr<NonBlockingVirtualStream> stream) {
    KCX_LOG(GetLogger(), log_level::kDebug, GetName(), "received invoke {}", ToString(packet));
    auto self = shared_from_this();
    // Copied before packet is moved into call, so the failure log below can still name the method.
    const std::string contract = packet.contract;
    const std::string method = packet.method;
    auto call = std::make_shared<MethodInvokePacketV4>(std::move(packet));
    try {
        // The packet moves into a shared_ptr because the executor task must be copyable; the task
        // holds self, which keeps the endpoint alive until Serve ends.
        SubmitToExecutor(*GetServant(), [self, call, stream] { self->Serve(*call, stream); });
    } catch (const std::exception& e) {
        KCX_LOG(GetLogger(), log_level::kError, GetName(), "failed to submit invoke {}::{} routine.\n{}", contract,
                method, DiagnosticText(e));
    }
}

std::any Endpoint::GetContractInstance(const Contract& contract, const boost::optional<types::Guid>& instance) {
    // Stateless: a new object per call. Singleton: one object per contract name, kept in
    // singletons_. Stateful: looked up by instance id in the invoker, then created and saved on
    // first use.
    switch (contract.type) {
        case Contract::Type::Stateless:
            return contract.factory(types::Guid::Empty());
        case Contract::Type::Singleton: {
            // Created under the lock, so two first calls at once still make one object.
            std::lock_guard lock(singletonMutex_);
            auto found = singletons_.find(contract.name);
            if (found == singletons_.end()) {
                found = singletons_.emplace(contract.name, contract.factory(types::Guid::Empty())).first;
            }
            return found->second;
        }
        case Contract::Type::Stateful: {
            if (!instance) {
                // This runtime_error reaches Serve's std::exception handler and is answered with
                // code -1.
                KCX_THROW(std::runtime_error("The instance ID for the stateful contract cannot be empty."));
            }
            std::any object = invoker_->GetInstance(*instance);
            if (object.has_value()) {
                return object;
            }
            KCX_LOG(GetLogger(), log_level::kInfo, GetName(),
                    "creating stateful contract instance (contract={}, id={})", contract.name,
                    types::ToString(*instance));
            object = contract.factory(*instance);
            invoker_->SaveInstance(*instance, object);
            return object;
        }
    }
    // Reached only for a type value outside the three cases handled above.
    KCX_THROW(std::runtime_error("The contract type is invalid. " + ToString(contract.type) + "(" +
                                 std::to_string(static_cast<std::int32_t>(contract.type)) + ")"));
}

void Endpoint::Serve(MethodInvokePacketV4& packet, const std::shared_ptr<NonBlockingVirtualStream>& stream) {
    // Every failure becomes a RuntimeError code: filter denial 5, unknown contract 1, no instance
    // 2, serialization failure 4, a thrown RuntimeError keeps its own code, anything else -1. Code
    // 0 means success.
    ResizableBuffer output(128, 4096);
    RuntimeError error(0, std::string());
    std::shared_ptr<Contract> contract;
    try {
        if (filter_ && !filter_->IsAllowed(*this, packet.contract, packet.method)) {
            KCX_THROW(RuntimeError(5, "The method invocation is denied."));
        }
        contract = repository_->Find(packet.contract);
        if (!contract) {
            KCX_THROW(RuntimeError(1, "Cannot find the contract " + packet.contract + "."));
        }
        std::any instance = GetContractInstance(*contract, packet.instance);
        if (!instance.has_value()) {
            KCX_THROW(RuntimeError(2, "Cannot find the contract instance."));
        }
        packet.arguments.SetPosition(0);
        AdvancedReader reader(packet.arguments, invoker_);
        AdvancedWriter writer(output, invoker_);
        contract->invoke(shared_from_this(), instance, packet.method, reader, writer);
    } catch (const RuntimeError& e) {
        error = RuntimeError(e.GetCode(), e.GetMessage());
    } catch (const SerializationError& e) {
        error = RuntimeError(4, e.what());
    } catch (const std::exception& e) {
        error = RuntimeError(-1, e.what());
    } catch (...) {
        // Not a standard exception: still an answer, rather than a caller left waiting.
        error = RuntimeError(-1, "Unknown exception.");
    }

    // Runs even when the call failed: any call to the contract's release method drops the stateful
    // instance, whatever its outcome.
    if (contract && contract->type == Contract::Type::Stateful && packet.instance &&
        packet.method == contract->releaseMethod) {
        invoker_->RemoveInstance(*packet.instance);
    }
    // A one-way call gets no answer, neither result nor error.
    if (packet.one_way) {
        return;
    }

    MethodInvokeResult result;
    // The result carries either the error or the framed return value; a successful call that wrote
    // nothing sends a result with neither.
    if (error.GetCode() != 0) {
        result.error = error;
    } else if (output.GetSize() > 0) {
        // The return value is framed as a structure, written into the head room in front.
        const std::uint8_t open = MakeCtrlField(false, TypeCode::Structure, false);
        const std::uint8_t close = MakeCtrlField(false, TypeCode::StructureEnd, false);
        // Example: a 10-byte return value becomes 12 bytes, with the open byte at the new start
        // and the close byte after the last value byte.
        output.ShiftStartOffset(-1);
        output.SetPosition(0);
        output.Write(&open, 1);
        output.SetPosition(output.GetSize());
        output.Write(&close, 1);
        result.payload = std::move(output);
    }

    // The answer (a file block can be megabytes) leaves as the stream packet itself, not copied.
    // Only a failure is reported and the stream is closed at once (the packet keeps its place on
    // the channel), so that an answer written whole from this thread does not wake the I/O thread.
    stream->WriteBufferAsync(
        MethodInvokeResult::Marshal(std::move(result)),
        [stream, contractName = packet.contract, method = packet.method](boost::future<std::size_t> written) {
            try {
                written.get();
            } catch (const std::exception& e) {
                KCX_LOG(stream->GetLogger(), log_level::kError, stream->GetName(),
                        "exception occurred while sending invoke result for {}::{}.\n{}", contractName, method,
                        DiagnosticText(e));
            }
        },
        SendReport::kFailureOnly);
    // Close errors are ignored; the answer has already been handed to WriteBufferAsync.
    try {
        stream->Close();
    } catch (const std::exception&) {
    }
}

}  // namespace kcx
