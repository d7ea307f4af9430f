#include <kcx/channel_dispatcher.h>

#include <stdexcept>

#include <kcx/channel_info.h>
#include <kcx/completion.h>
#include <kcx/detail/log.h>
#include <kcx/exceptions.h>
#include <kcx/servant_interface.h>

namespace kcx {

// Starts without encryption until SetCryptoTransform installs a transform.
ChannelDispatcher::ChannelDispatcher(std::shared_ptr<ChannelInterface> channel)
    : channel_(std::move(channel)),
      transform_(CryptoTransform::Algorithm::None, {}, {}) {}

ServantInterface* ChannelDispatcher::GetServant() const { return channel_->GetServant(); }

const std::shared_ptr<LoggerInterface>& ChannelDispatcher::GetLogger() const { return GetServant()->GetLogger(); }

std::string ChannelDispatcher::GetName() const { return channel_->GetName(); }

bool ChannelDispatcher::IsExtendedProtocol() const {
    const int32_t version = channel_->GetChannelInfo().protocolVersion;
    // Version 0, or any version above 4, counts as extended. For example, 4 gives false and 5
    // gives true.
    return version == 0 || version > 4;
}

void ChannelDispatcher::SetErrorHandler(ErrorHandler handler) { errorHandler_ = std::move(handler); }

void ChannelDispatcher::SetPrereceiveHook(PrereceiveHook hook) { prereceiveHook_ = std::move(hook); }

void ChannelDispatcher::SetCryptoTransform(CryptoTransform transform) { transform_ = std::move(transform); }

void ChannelDispatcher::Subscribe(ChannelPacket::Type type, PacketHandler handler) {
    if (!handler) {
        KCX_THROW(std::invalid_argument("The packet handler is invalid."));
    }
    std::lock_guard lock(mutex_);
    // Each packet type takes exactly one handler, and a second subscription for the same type
    // throws.
    if (!subscribers_.emplace(type, std::move(handler)).second) {
        KCX_THROW(std::logic_error("The packet handler is already subscribed."));
    }
}

void ChannelDispatcher::Unsubscribe(ChannelPacket::Type type) {
    std::lock_guard lock(mutex_);
    if (subscribers_.erase(type) == 0) {
        KCX_THROW(std::logic_error("Cannot find the packet handler subscriber."));
    }
}

void ChannelDispatcher::Start() {
    // Clears stopped_ before the channel starts, so failures from this run are reported rather
    // than treated as a requested stop.
    stopped_ = false;
    channel_->Start();
    ArmReceive(false);
}

void ChannelDispatcher::Stop() {
    KCX_LOG(GetLogger(), log_level::kTrace, GetName(), "{}", "channel dispatcher stop");
    // Set before the channel stops, so the abort errors that stopping causes in a pending receive
    // are taken as deliberate.
    stopped_ = true;
    channel_->Stop();
}

// Each received packet re-arms the receive, which forms a loop. The weak pointer keeps the loop
// from holding the dispatcher alive. On the first call, receive errors propagate to the caller of
// Start.
void ChannelDispatcher::ArmReceive(bool fromLoop) {
    std::unique_lock lock(mutex_);
    if (!channel_->IsActive()) {
        return;
    }
    std::weak_ptr<ChannelDispatcher> weak = shared_from_this();
    auto onReceive = [weak](boost::future<ChannelPacket> result) {
        auto self = weak.lock();
        if (self && self->OnPacketReceive(std::move(result))) {
            self->ArmReceive(true);
        }
    };
    if (!fromLoop) {
        channel_->ReceivePacketAsync(std::move(onReceive));
        return;
    }
    try {
        channel_->ReceivePacketAsync(std::move(onReceive));
    } catch (const std::exception&) {
        // The channel was stopped between the test and the call; the loop ends like any other
        // failed receive (on the I/O thread, where nothing may escape).
        auto error = detail::CurrentErrorPtr();
        lock.unlock();
        if (!stopped_ && channel_->IsActive()) {
            EndLoopWithFailure(error);
        }
    }
}

// Returns whether the receive loop should continue. Disconnect packets are passed through without
// decryption.
bool ChannelDispatcher::OnPacketReceive(boost::future<ChannelPacket> result) {
    auto packet = std::make_shared<ChannelPacket>();
    try {
        *packet = result.get();
        if (packet->type != ChannelPacket::Type::Disconnect) {
            transform_.Decrypt(packet->payload);
        }
    } catch (const IoStreamOperationAbortError&) {
        KCX_LOG(GetLogger(), log_level::kInfo, GetName(), "{}", "stopping receive loop (operation abort)");
        if (stopped_ || !channel_->IsActive()) {
            return false;
        }
        // Nobody stopped us: the read was aborted underneath the channel (for example by a
        // time-out of a write on the same stream). The connection must not go deaf unnoticed.
        EndLoopWithFailure(detail::CurrentErrorPtr());
        return false;
    } catch (const std::exception&) {
        EndLoopWithFailure(detail::CurrentErrorPtr());
        return false;
    }

    if (prereceiveHook_) {
        try {
            // A hook that returns false ends the loop quietly, without calling Stop or the error
            // handler.
            if (!prereceiveHook_(packet)) {
                return false;
            }
        } catch (const std::exception&) {
            KCX_LOG(GetLogger(), log_level::kError, GetName(),
                    "stopping receive loop (channel packet prereceive hook failed)\n{}",
                    DiagnosticText(detail::CurrentErrorPtr()));
            Stop();
            return false;
        }
    }

    PacketHandler handler;
    {
        std::lock_guard lock(mutex_);
        const auto found = subscribers_.find(packet->type);
        if (found == subscribers_.end()) {
            KCX_LOG(GetLogger(), log_level::kWarning, GetName(), "no subscribers for received channel packet {}({})",
                    ToString(packet->type), static_cast<int>(packet->type));
            // A packet of an unsubscribed type is logged and skipped, and the loop continues.
            return true;
        }
        // The handler is copied out so that it runs without mutex_ held.
        handler = found->second;
    }
    try {
        handler(packet);
    } catch (const std::exception&) {
        KCX_LOG(GetLogger(), log_level::kError, GetName(), "channel packet subscriber handler failed.\n{}",
                DiagnosticText(detail::CurrentErrorPtr()));
    }
    return true;
}

// Stops the dispatcher first, then passes the error to the error handler when one is set.
void ChannelDispatcher::EndLoopWithFailure(const boost::exception_ptr& error) {
    KCX_LOG(GetLogger(), log_level::kError, GetName(),
            "stopping receive loop (failed to receive/decrypt channel packet)\n{}", DiagnosticText(error));
    Stop();
    if (errorHandler_) {
        errorHandler_(error);
    }
}

void ChannelDispatcher::SendPacketAsync(ChannelPacket packet, std::function<void(boost::future<void>)> handler,
                                        SendReport report) {
    // Disconnect packets are sent unencrypted, which matches the receive side.
    if (packet.type != ChannelPacket::Type::Disconnect) {
        transform_.Encrypt(packet.payload);
    }
    std::weak_ptr<ChannelDispatcher> weak = weak_from_this();
    auto onSent = [weak, handler = std::move(handler)](boost::future<void> result) {
        boost::exception_ptr failure;
        if (result.has_exception()) {
            failure = result.get_exception_ptr();
        }
        // The caller's handler sees the result first. A failure then also reaches the error
        // handler, but only while the channel is still active.
        if (handler) {
            handler(std::move(result));
        }
        if (!failure) {
            return;
        }
        auto self = weak.lock();
        if (self && self->errorHandler_ && self->channel_->IsActive()) {
            self->errorHandler_(failure);
        }
    };
    channel_->SendPacketAsync(std::move(packet), std::move(onSent), report);
}

// Blocks until the send finishes. get() rethrows any send failure to the caller.
void ChannelDispatcher::SendPacket(ChannelPacket packet) {
    auto promise = std::make_shared<boost::promise<void>>();
    auto done = promise->get_future();
    SendPacketAsync(std::move(packet), [promise](boost::future<void> result) {
        if (result.has_exception()) {
            promise->set_exception(result.get_exception_ptr());
        } else {
            promise->set_value();
        }
    });
    done.get();
}

}  // namespace kcx
