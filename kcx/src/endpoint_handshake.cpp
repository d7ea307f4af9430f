#include <kcx/endpoint_handshake.h>

#include <algorithm>
#include <chrono>
#include <limits>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <thread>
#include <utility>

#include <kcx/abstract_stream.h>
#include <kcx/advanced_serialization.h>
#include <kcx/basic_channel.h>
#include <kcx/blocking_virtual_stream.h>
#include <kcx/channel_dispatcher.h>
#include <kcx/channel_interface.h>
#include <kcx/channel_packet.h>
#include <kcx/detail/log.h>
#include <kcx/exceptions.h>
#include <kcx/serialization/std_map.h>
#include <kcx/virtual_stream_dispatcher.h>

namespace kcx {
namespace {

constexpr std::uint32_t kEndOfHandshake = 1;
constexpr std::size_t kHeadRoom = 128;
// Tag bytes are fetched in steps, so a length announced by the peer allocates only what arrives.
constexpr std::size_t kTagReadStep = 64 * 1024;
// How long a failed end-of-handshake send waits to learn what the peer said before it hung up.
constexpr std::chrono::milliseconds kPeerVerdictWait{5000};

// What the receive loop's handlers share with one run; it outlives the run when a receive
// completion is still queued.
struct HandshakeRun {
    std::mutex mutex;
    bool done = false;
    boost::promise<std::int32_t> promise;
    std::shared_ptr<BlockingVirtualStream> stream;

    void CloseStream() {
        try {
            if (stream) {
                stream->Close();
            }
        } catch (const std::exception&) {
        }
    }
    void Fail(const boost::exception_ptr& error) {
        try {
            promise.set_exception(error);
        } catch (const std::exception&) {
            // already settled
        }
    }
};

void SendEndOfHandshake(ChannelDispatcher& dispatcher, std::int32_t status, std::int32_t code,
                        const std::string& message) {
    const bool success = status == EndpointHandshakeInterface::Success;
    ResizableBuffer payload(success ? 4 : 0, kHeadRoom);
    BasicWriter writer(payload);
    writer.WriteInteger<std::int32_t>(status);
    if (!success) {
        writer.WriteInteger<std::int32_t>(code);
        if (code != 0) {
            writer.WriteString(message);
        }
    }
    dispatcher.SendPacket(ChannelPacket(ChannelPacket::Type::Handshake, std::move(payload), kEndOfHandshake, 0));
}

// Polled, because Boost.Thread's timed waits need Boost.Chrono, which the framework does not link.
template <class T>
bool WaitUntilReady(const boost::future<T>& future, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!future.is_ready()) {
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// The status of an end-of-handshake packet: true for success, otherwise false with the peer's
// code and message.
bool ReadEndOfHandshake(ChannelPacket& packet, std::int32_t& code, std::string& message) {
    packet.payload.SetPosition(0);
    BasicReader reader(packet.payload);
    if (reader.ReadInteger<std::int32_t>() == EndpointHandshakeInterface::Success) {
        return true;
    }
    code = reader.ReadInteger<std::int32_t>();
    if (code != 0) {
        reader >> message;
    }
    return false;
}

// One packet straight from the transport; empty when none arrives in time.
std::optional<ChannelPacket> ReceiveFromTransport(const std::shared_ptr<StreamInterface>& stream,
                                                  std::chrono::steady_clock::time_point deadline) {
    auto promise = std::make_shared<boost::promise<ChannelPacket>>();
    auto received = promise->get_future();
    ChannelPacket::UnmarshalAsync(stream, [promise](boost::future<ChannelPacket> result) {
        try {
            promise->set_value(result.get());
        } catch (...) {
            promise->set_exception(boost::current_exception());
        }
    });
    const auto now = std::chrono::steady_clock::now();
    const auto left = deadline > now ? std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now)
                                     : std::chrono::milliseconds(0);
    if (!WaitUntilReady(received, left)) {
        stream->Cancel();
        // The read holds what it needs; should it still not end, it is left behind.
        if (!WaitUntilReady(received, kPeerVerdictWait)) {
            return std::nullopt;
        }
    }
    if (received.has_exception()) {
        return std::nullopt;
    }
    return received.get();
}

// A failed write stops the channel, and the stop gives up the pending receive even when the
// peer's end-of-handshake packet is already waiting on the transport. Once the receive loop has
// ended, what is left is read here, straight from the transport (handshake stream traffic is
// passed over): a refusal in the peer's end-of-handshake packet is returned.
boost::exception_ptr ReadRefusalLeftOnTransport(const std::shared_ptr<ChannelInterface>& channel,
                                                const std::shared_ptr<LoggerInterface>& logger,
                                                const std::string& name) {
    StreamInterface* transport = channel->GetStream();
    if (transport == nullptr) {
        return {};
    }
    // Shares the channel's ownership: the stream lives as long as the channel.
    const std::shared_ptr<StreamInterface> stream(channel, transport);
    const auto deadline = std::chrono::steady_clock::now() + kPeerVerdictWait;
    // The receive that the failed write gave up may have read the packet already.
    std::optional<ChannelPacket> leftOver;
    if (auto* basic = dynamic_cast<BasicChannel*>(channel.get())) {
        leftOver = basic->TakePacketLeftByWriteFailure();
    }
    try {
        for (;;) {
            auto packet = leftOver ? std::exchange(leftOver, std::nullopt) : ReceiveFromTransport(stream, deadline);
            if (!packet || packet->type != ChannelPacket::Type::Handshake) {
                return {};
            }
            if (packet->subCode != kEndOfHandshake) {
                continue;
            }
            std::int32_t code = 0;
            std::string message;
            if (ReadEndOfHandshake(*packet, code, message)) {
                return {};
            }
            KCX_LOG(logger, log_level::kDebug, name,
                    "end-of-handshake packet read after a broken write: error (code: {}, message: {})", code, message);
            return KCX_ERROR_PTR(HandshakeError(code, message));
        }
    } catch (const std::exception&) {
        return {};
    }
}

// A refusing peer sends its verdict and hangs up; one of our own writes (the end-of-handshake
// packet, or the handshake stream's traffic) can then break, and the broken write stops the
// channel before the verdict is read. The verdict, when there is one, is the cause worth
// reporting: it is returned in place of `cause`.
boost::exception_ptr PreferPeerRefusal(const boost::exception_ptr& cause,
                                       const std::shared_ptr<ChannelInterface>& channel,
                                       const std::shared_ptr<LoggerInterface>& logger, const std::string& name) {
    try {
        boost::rethrow_exception(cause);
    } catch (const IoDeviceBrokenError&) {
    } catch (...) {
        return cause;
    }
    if (channel->IsActive()) {
        return cause;  // the channel did not stop on the write, so its receive left nothing behind
    }
    const auto refusal = ReadRefusalLeftOnTransport(channel, logger, name);
    return refusal ? refusal : cause;
}

bool OnEndOfHandshake(HandshakeRun& run, ChannelPacket& packet, const std::shared_ptr<LoggerInterface>& logger,
                      const std::string& name) {
    if (run.done) {
        return false;
    }
    KCX_LOG(logger, log_level::kDebug, name, "received end-of-handshake packet");
    run.CloseStream();
    try {
        std::int32_t code = 0;
        std::string message;
        if (ReadEndOfHandshake(packet, code, message)) {
            KCX_LOG(logger, log_level::kDebug, name, "end-of-handshake packet: success");
            run.promise.set_value(EndpointHandshakeInterface::Success);
        } else {
            KCX_LOG(logger, log_level::kDebug, name, "end-of-handshake packet: error (code: {}, message: {})", code,
                    message);
            run.promise.set_exception(KCX_ERROR_PTR(HandshakeError(code, message)));
        }
    } catch (const std::exception& e) {
        KCX_LOG(logger, log_level::kError, name, "endpoint handshake failed.\n{}", DiagnosticText(e));
        run.Fail(boost::current_exception());
    }
    return false;
}

}  // namespace

void BasicEndpointHandshake::PerformClient(std::shared_ptr<ChannelInterface> channel,
                                           EndpointHandshakeContextPrivate& context,
                                           const EndpointHandshakeCallback& callback) {
    Perform(channel, [&context, &callback](StreamInterface& stream) {
        static const UserTagMap kNoTags;
        UserTagMap received = ExchangeUserTags(stream, context.localUserTags ? *context.localUserTags : kNoTags);
        if (context.remoteUserTags) {
            *context.remoteUserTags = std::move(received);
        }
        if (callback) {
            EndpointHandshakeContext visible{context.channelInfo, context.localUserTags, context.remoteUserTags};
            callback(stream, visible);
        }
    });
}

void BasicEndpointHandshake::PerformServer(std::shared_ptr<ChannelInterface> channel,
                                           EndpointHandshakeContextPrivate& context,
                                           const EndpointHandshakeCallback& callback) {
    // Both roles run the same procedure.
    PerformClient(std::move(channel), context, callback);
}

void BasicEndpointHandshake::Perform(const std::shared_ptr<ChannelInterface>& channel,
                                     const std::function<void(StreamInterface&)>& body) {
    auto dispatcher = std::make_shared<ChannelDispatcher>(channel);
    auto streamDispatcher = std::make_shared<VirtualStreamDispatcher>(dispatcher, ChannelPacket::Type::Handshake);
    auto run = std::make_shared<HandshakeRun>();
    run->stream = std::make_shared<BlockingVirtualStream>(0, streamDispatcher);
    run->stream->SetPartialReadEnabled(streamDispatcher->IsExtendedProtocol());
    run->stream->suppressDispose = true;
    auto outcome = run->promise.get_future();

    const std::shared_ptr<LoggerInterface> logger = dispatcher->GetLogger();
    const std::string name = run->stream->GetName();
    std::weak_ptr<HandshakeRun> weakRun = run;

    dispatcher->SetErrorHandler([weakRun](const boost::exception_ptr& error) {
        auto state = weakRun.lock();
        if (!state) {
            return;
        }
        std::lock_guard lock(state->mutex);
        if (!state->done) {
            state->Fail(error);
            state->CloseStream();
        }
    });
    dispatcher->SetPrereceiveHook([weakRun, logger, name](const std::shared_ptr<ChannelPacket>& packet) {
        if (packet->type == ChannelPacket::Type::Handshake && packet->subCode != kEndOfHandshake) {
            return true;  // virtual-stream traffic of the handshake stream
        }
        auto state = weakRun.lock();
        if (!state) {
            return false;
        }
        std::lock_guard lock(state->mutex);
        if (packet->type == ChannelPacket::Type::Handshake) {
            return OnEndOfHandshake(*state, *packet, logger, name);
        }
        if (!state->done) {
            const auto number = static_cast<int>(packet->type);
            KCX_LOG(logger, log_level::kError, name,
                    "invalid packet type received during endpoint handshake (type={}({}))", ToString(packet->type),
                    number);
            state->Fail(
                KCX_ERROR_PTR(std::runtime_error("non-handshake packet received (" + std::to_string(number) + ")")));
            state->CloseStream();
        }
        return false;
    });

    auto cleanUp = [&] {
        std::lock_guard lock(run->mutex);
        if (run->done) {
            return;
        }
        run->done = true;
        run->CloseStream();
        streamDispatcher->Stop();
        dispatcher->Stop();
        run->stream.reset();
    };
    run->stream->Open();
    streamDispatcher->Start();
    dispatcher->Start();

    try {
        try {
            body(*run->stream);
        } catch (const HandshakeError& error) {
            SendEndOfHandshake(*dispatcher, Failure, error.GetCode(), error.GetMessage());
            throw;
        } catch (...) {
            // The run had already failed (a foreign packet, a broken channel) and closed the stream
            // under the body: the failure of the run is the cause worth reporting.
            if (outcome.is_ready() && outcome.has_exception()) {
                const boost::exception_ptr cause =
                    PreferPeerRefusal(outcome.get_exception_ptr(), channel, logger, name);
                cleanUp();
                boost::rethrow_exception(cause);
            }
            throw;
        }
        try {
            SendEndOfHandshake(*dispatcher, Success, 0, std::string());
        } catch (...) {
            // The send fails also when the channel has already stopped on a broken write: the receive
            // side has then settled the outcome, or is about to.
            if (WaitUntilReady(outcome, kPeerVerdictWait) && outcome.has_exception()) {
                boost::rethrow_exception(PreferPeerRefusal(outcome.get_exception_ptr(), channel, logger, name));
            }
            throw;
        }
        outcome.wait();
        if (outcome.has_exception()) {
            boost::rethrow_exception(PreferPeerRefusal(outcome.get_exception_ptr(), channel, logger, name));
        }
        outcome.get();
    } catch (...) {
        cleanUp();
        throw;
    }
    cleanUp();
}

UserTagMap BasicEndpointHandshake::ExchangeUserTags(StreamInterface& stream, const UserTagMap& tags) {
    CompletionWaiter<std::size_t> waiter;
    KCX_LOG(stream.GetLogger(), log_level::kDebug, stream.GetName(), "sending user tags...");

    auto block = std::make_shared<ResizableBuffer>(256, kHeadRoom);
    BasicWriter lengthWriter(*block);
    lengthWriter.WriteInteger<std::int32_t>(0);
    if (!tags.empty()) {
        AdvancedWriter writer(*block);
        serialization::WriteStringMap(writer, &tags);
    }
    const std::size_t length = block->GetSize() - 4;
    if (length > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) {
        KCX_THROW(std::runtime_error("Cannot serialize user tags. The selected tags are too long."));
    }
    block->SetPosition(0);
    lengthWriter.WriteInteger<std::int32_t>(static_cast<std::int32_t>(length));
    block->SetPosition(0);
    // The handler keeps the block alive should the read below fail before the write ends.
    block->WriteToAsync(
        stream, block->GetSize(),
        [block, done = waiter.GetHandler()](boost::future<std::size_t> written) { done(std::move(written)); });

    KCX_LOG(stream.GetLogger(), log_level::kDebug, stream.GetName(), "receiving user tags...");
    std::int32_t size = 0;
    {
        std::uint8_t bytes[4];
        stream.ReadExactly(bytes, sizeof bytes);
        size = static_cast<std::int32_t>(bytes[0] | (bytes[1] << 8) | (bytes[2] << 16) |
                                         (static_cast<std::uint32_t>(bytes[3]) << 24));
    }
    if (size < 0) {
        KCX_THROW(std::runtime_error("The user tags size is invalid."));
    }
    UserTagMap received;
    if (size > 0) {
        ResizableBuffer data(0, 0);
        std::size_t remaining = static_cast<std::size_t>(size);
        while (remaining > 0) {
            const std::size_t read = data.ReadFrom(stream, std::min(remaining, kTagReadStep));
            if (read == 0) {
                KCX_THROW(IoDeviceEndError());
            }
            remaining -= read;
        }
        data.SetPosition(0);
        AdvancedReader reader(data);
        serialization::ReadStringMap(reader, received, false);
    }
    waiter.Wait();
    return received;
}

}  // namespace kcx
