#pragma once

// Two-ended fixtures for the channel layer over a socketpair: the framework on one or both ends,
// or a raw peer that speaks channel packets byte by byte.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <kcx/asio_unix_stream.h>
#include <kcx/basic_channel.h>
#include <kcx/channel_dispatcher.h>
#include <kcx/virtual_stream_dispatcher.h>
#include "support/bytes.h"
#include "support/endpoint_bytes.h"
#include "support/test_servant.h"

namespace kcx::testing {

using ByteVector = endpoint_testing::Bytes;
using endpoint_testing::Concat;

// A servant with one I/O thread and no executor pool.
using IoServant = TestServant;

// One end of the framework: socket stream, channel and channel dispatcher on its own servant.
// Nothing is started.
struct FrameworkEnd {
    FrameworkEnd(int nativeSocket, std::int32_t protocolVersion);
    ~FrameworkEnd();

    // A virtual stream dispatcher on `type`, started.
    std::shared_ptr<VirtualStreamDispatcher> StartStreams(ChannelPacket::Type type = ChannelPacket::Type::Stream);

    IoServant servant;
    std::shared_ptr<RecordingLogger> logger;
    std::shared_ptr<AsioUnixStream> stream;
    std::shared_ptr<BasicChannel> channel;
    std::shared_ptr<ChannelDispatcher> dispatcher;
};

// The other end of a socketpair, read and written synchronously with plain system calls.
class RawPeer {
public:
    struct Packet {
        std::int16_t type = 0;
        std::uint32_t subCode = 0;
        std::uint32_t reserved = 0;
        ByteVector payload;
    };

    explicit RawPeer(int nativeSocket);
    ~RawPeer();

    void Send(const ByteVector& bytes);
    void SendPacket(std::int16_t type, const ByteVector& payload, std::uint32_t subCode = 0);
    // Exactly `count` bytes, or nothing when they do not arrive within `timeout` (or the socket ends).
    std::optional<ByteVector> Receive(std::size_t count, std::chrono::milliseconds timeout = std::chrono::seconds(10));
    std::optional<Packet> ReceivePacket(std::chrono::milliseconds timeout = std::chrono::seconds(10));
    // True when nothing arrives within `quiet`.
    bool IsQuiet(std::chrono::milliseconds quiet = std::chrono::milliseconds(200));
    // True when the socket reports the end of the stream within `timeout`.
    bool SeesEnd(std::chrono::milliseconds timeout = std::chrono::seconds(10));
    void Close();

private:
    int fd_;
};

// A framework end and a raw peer on the two sockets of one socketpair.
struct RawPair {
    explicit RawPair(std::int32_t protocolVersion = 6);
    std::unique_ptr<FrameworkEnd> end;
    std::unique_ptr<RawPeer> peer;
};

// Two framework ends on the two sockets of one socketpair.
struct FrameworkPair {
    explicit FrameworkPair(std::int32_t protocolVersion = 6);
    std::unique_ptr<FrameworkEnd> a;
    std::unique_ptr<FrameworkEnd> b;
};

// Records the completions of channel receives (the packet type is move-only).
class PacketProbe {
public:
    std::function<void(boost::future<ChannelPacket>)> MakeHandler();
    bool WaitForCalls(std::size_t count, std::chrono::milliseconds timeout = std::chrono::seconds(20)) const;
    std::size_t CallCount() const;
    // The error of call `index`, empty when it delivered a packet.
    boost::exception_ptr GetError(std::size_t index = 0) const;
    std::shared_ptr<ChannelPacket> GetPacket(std::size_t index = 0) const;
    std::thread::id GetThread(std::size_t index = 0) const;

private:
    struct Call {
        std::thread::id thread;
        boost::exception_ptr error;
        std::shared_ptr<ChannelPacket> packet;
    };
    struct State {
        mutable std::mutex mutex;
        std::condition_variable changed;
        std::vector<Call> calls;
    };
    std::shared_ptr<State> state_ = std::make_shared<State>();
};

// Byte builders for what goes on the wire.
ByteVector Le32(std::uint32_t value);
ByteVector Le16(std::uint16_t value);
// A channel packet: the 32-byte header and the payload.
ByteVector ChannelPacketBytes(std::int16_t type, const ByteVector& payload, std::uint32_t subCode = 0);
// A stream packet as the whole channel payload; `wireId` is written as given.
ByteVector StreamPacketBytes(std::int32_t wireId, std::int16_t opcode, std::uint32_t sequence,
                             const ByteVector& payload = {});
// The id of the stream the stream tests open: the peer writes 5 on the wire, this side writes -5.
constexpr std::int32_t kStreamId = 5;
// The payload of a stream read response: the last-part flag, then the data.
ByteVector ReadResponse(const std::string& data, bool last = false);
// The bytes of a text.
inline ByteVector Text(const std::string& text) { return ByteVector(text.begin(), text.end()); }

// A packet of the given type carrying a text.
inline ChannelPacket MakePacket(ChannelPacket::Type type, const std::string& text, std::uint32_t subCode = 0) {
    ResizableBuffer payload(text.size(), 128);
    payload.Write(text.data(), text.size());
    return ChannelPacket(type, std::move(payload), subCode);
}

// Polls `predicate` for up to 20 s.
template <class P>
bool WaitUntil(P&& predicate) {
    for (int i = 0; i < 2000; ++i) {
        if (predicate()) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return predicate();
}

// The text of the error that `error` holds, or "<none>".
std::string ErrorText(const boost::exception_ptr& error);

}  // namespace kcx::testing
