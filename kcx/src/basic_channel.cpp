#include <kcx/basic_channel.h>

#include <stdexcept>

#include <kcx/completion.h>
#include <kcx/detail/log.h>
#include <kcx/exceptions.h>
#include <kcx/servant_interface.h>
#include <kcx/stream_interface.h>

namespace kcx {
namespace {

const std::shared_ptr<LoggerInterface>& LoggerOf(const StreamInterface& stream) { return stream.GetLogger(); }

}  // namespace

BasicChannel::BasicChannel(std::shared_ptr<StreamInterface> stream, ChannelInfo info)
    : stream_(std::move(stream)),
      info_(std::move(info)) {}

BasicChannel::~BasicChannel() {
    std::lock_guard lock(mutex_);
    if (active_) {
        // Every pending operation holds the channel, so nothing is in flight here: the owner only
        // forgot to stop it. Report the slip instead of ending the process.
        active_ = false;
        KCX_LOG(LoggerOf(*stream_), log_level::kError, stream_->GetName(), "The channel must be stopped explicitly.");
    }
}

ServantInterface* BasicChannel::GetServant() const { return stream_->GetServant(); }

StreamInterface* BasicChannel::GetStream() const { return stream_.get(); }

std::string BasicChannel::GetName() const { return stream_->GetName(); }

const ChannelInfo& BasicChannel::GetChannelInfo() const { return info_; }

void BasicChannel::Start() {
    std::lock_guard lock(mutex_);
    KCX_LOG(LoggerOf(*stream_), log_level::kTrace, GetName(), "channel start");
    if (!active_) {
        stopReason_ = boost::exception_ptr();
    }
    active_ = true;
}

void BasicChannel::Stop() {
    TaskQueue aborted;
    {
        std::lock_guard lock(mutex_);
        if (!active_) {
            return;
        }
        KCX_LOG(LoggerOf(*stream_), log_level::kTrace, GetName(), "channel stop");
        aborted = StopLocked(boost::exception_ptr());
    }
    const auto abort = KCX_ERROR_PTR(IoStreamOperationAbortError());
    for (const auto& task : aborted) {
        if (task->handler) {
            detail::CompleteWithError<void>(task->handler, abort);
        }
    }
}

bool BasicChannel::IsActive() const {
    std::lock_guard lock(mutex_);
    KCX_LOG(LoggerOf(*stream_), log_level::kTrace, GetName(), "channel is {}", active_ ? "active" : "inactive");
    return active_;
}

BasicChannel::TaskQueue BasicChannel::StopLocked(const boost::exception_ptr& reason) {
    active_ = false;
    stopReason_ = reason;
    if (receivePending_ && !receiveAborted_) {
        receiveAborted_ = true;
        try {
            stream_->Cancel();
        } catch (const std::exception& error) {
            KCX_LOG(LoggerOf(*stream_), log_level::kWarning, GetName(), "failed to cancel the pending receive: {}",
                    error.what());
        }
    }
    // The sending flag stays as it is: a write on the stream completes on its own, and no other
    // write may start before it has.
    TaskQueue taken;
    taken.swap(sendQueue_);
    return taken;
}

void BasicChannel::SendPacketAsync(ChannelPacket packet, std::function<void(boost::future<void>)> handler) {
    SendPacketAsync(std::move(packet), std::move(handler), SendReport::kAlways);
}

void BasicChannel::SendPacketAsync(ChannelPacket packet, std::function<void(boost::future<void>)> handler,
                                   SendReport report) {
    // Marshalling refuses an oversized payload before anything is queued.
    auto task = std::make_shared<SendPacketTask>(SendPacketTask{packet.Marshal(), std::move(handler), report});
    task->buffer.SetPosition(0);

    boost::exception_ptr refusal;
    {
        std::lock_guard lock(mutex_);
        if (active_ && !writeFailure_) {
            // Nothing else may be on the stream or waiting for it, or the packet would overtake
            // it. A success needs no report here, so a packet that leaves whole costs no hand-off
            // to the I/O thread.
            if (report == SendReport::kFailureOnly && !sending_ && sendQueue_.empty()) {
                const std::size_t size = task->buffer.GetSize();
                const std::size_t sent = stream_->TryWriteNow(task->buffer.GetData(), size);
                if (sent == size) {
                    return;
                }
                task->buffer.SetPosition(sent);
            }
            sendQueue_.push_back(std::move(task));
            SendNextPacket(true);
            return;
        }
        if (!task->handler) {
            return;
        }
        refusal = active_ ? writeFailure_ : KCX_ERROR_PTR(std::runtime_error("The channel is not active."));
    }
    detail::PostCompleteWithError<void>(GetServant()->GetIoContext(), std::move(task->handler), refusal);
}

void BasicChannel::SendNextPacket(bool onlyIfIdle) {
    if (onlyIfIdle && sending_) {
        return;
    }
    if (sendQueue_.empty()) {
        sending_ = false;
        return;
    }
    sending_ = true;
    auto self = shared_from_this();
    auto task = std::move(sendQueue_.front());
    sendQueue_.pop_front();
    // From where the packet stands: a packet written in part at once goes on with the rest.
    try {
        task->buffer.WriteToAsync(
            *stream_, task->buffer.GetSize() - task->buffer.GetPosition(),
            [self, task](boost::future<size_t> result) { self->OnPacketSent(task, std::move(result)); });
    } catch (const std::exception&) {
        // The stream refused to start the write: report it like a failed write, from the I/O thread.
        auto error = detail::CurrentErrorPtr();
        detail::Post(GetServant()->GetIoContext(),
                     [self, task, error] { self->OnPacketSent(task, detail::MakeErrorFuture<size_t>(error)); });
    }
}

void BasicChannel::OnPacketSent(const std::shared_ptr<SendPacketTask>& task, boost::future<size_t> result) {
    boost::exception_ptr failure;
    if (result.has_exception()) {
        failure = result.get_exception_ptr();
    }

    TaskQueue failed;
    {
        std::lock_guard lock(mutex_);
        sending_ = false;
        if (failure) {
            // Some of the packet's bytes may be on the stream already: nothing may follow them.
            if (!writeFailure_) {
                writeFailure_ = failure;
            }
            if (active_) {
                KCX_LOG(LoggerOf(*stream_), log_level::kWarning, GetName(), "channel stop (write failed)");
                failed = StopLocked(failure);
            }
        } else if (active_) {
            SendNextPacket(false);
        }
    }

    if (task->handler) {
        if (failure) {
            detail::CompleteWithError<void>(task->handler, failure);
        } else if (task->report == SendReport::kAlways) {
            detail::CompleteWithValue<void>(task->handler);
        }
    }
    for (const auto& queued : failed) {
        if (queued->handler) {
            detail::CompleteWithError<void>(queued->handler, failure);
        }
    }
}

void BasicChannel::ReceivePacketAsync(std::function<void(boost::future<ChannelPacket>)> handler) {
    std::lock_guard lock(mutex_);
    if (!active_) {
        KCX_THROW(std::runtime_error("The channel is not active."));
    }
    if (receivePending_) {
        KCX_THROW(std::runtime_error("Incoming connections listener is in a pending state."));
    }
    receivePending_ = true;
    receiveAborted_ = false;
    auto self = shared_from_this();
    try {
        ChannelPacket::UnmarshalAsync(stream_,
                                      [self, handler = std::move(handler)](boost::future<ChannelPacket> result) {
                                          self->OnPacketReceived(handler, std::move(result));
                                      });
    } catch (...) {
        receivePending_ = false;
        throw;
    }
}

void BasicChannel::OnPacketReceived(const std::function<void(boost::future<ChannelPacket>)>& handler,
                                    boost::future<ChannelPacket> result) {
    bool deliver = false;
    boost::exception_ptr reason;
    {
        std::lock_guard lock(mutex_);
        deliver = active_ && !receiveAborted_;
        reason = stopReason_;
        receivePending_ = false;
        receiveAborted_ = false;
    }
    if (deliver) {
        handler(std::move(result));
        return;
    }
    if (reason && result.has_value()) {
        std::lock_guard lock(mutex_);
        leftByWriteFailure_.emplace(result.get());
    }
    // A stopped channel still answers its pending receive, so that nobody waits for it forever:
    // with the failure that stopped it, or with an abort when it was stopped on purpose.
    detail::CompleteWithError<ChannelPacket>(handler, reason ? reason : KCX_ERROR_PTR(IoStreamOperationAbortError()));
}

std::optional<ChannelPacket> BasicChannel::TakePacketLeftByWriteFailure() {
    std::lock_guard lock(mutex_);
    std::optional<ChannelPacket> packet = std::move(leftByWriteFailure_);
    leftByWriteFailure_.reset();
    return packet;
}

}  // namespace kcx
