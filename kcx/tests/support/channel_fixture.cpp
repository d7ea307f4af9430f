/*
 * Builds both ends of a Unix socketpair for channel tests. FrameworkEnd wires a socket stream, a
 * channel and a dispatcher onto its own servant with a recording logger. RawPeer drives the other
 * socket with blocking system calls bounded by poll timeouts. The byte builders lay out the
 * 32-byte little-endian channel header that ReceivePacket parses. PacketProbe records receive
 * completions from any thread into shared, mutex-guarded state.
 */
#include "support/channel_fixture.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <future>
#include <stdexcept>
#include <system_error>

#include <boost/asio/post.hpp>
#include <boost/exception/diagnostic_information.hpp>

#include <kcx/channel_info.h>

namespace kcx::testing {
namespace {

std::pair<int, int> MakeSocketPair() {
    int fds[2];
    // SOCK_CLOEXEC keeps both descriptors out of any child process; a failure becomes a
    // system_error carrying errno.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0) {
        throw std::system_error(errno, std::generic_category(), "socketpair");
    }
    return {fds[0], fds[1]};
}

}  // namespace

FrameworkEnd::FrameworkEnd(int nativeSocket, std::int32_t protocolVersion)
    : logger(std::make_shared<RecordingLogger>(1)) {
    servant.SetLogger(logger);
    // The socket adopts the native descriptor, and the stream then owns it through the moved
    // socket.
    UnixSocket socket(servant.GetIoContext(), boost::asio::local::stream_protocol(), nativeSocket);
    stream = std::make_shared<AsioUnixStream>(&servant, std::move(socket));
    ChannelInfo info;
    info.nodeType = NodeType::Host;
    info.protocolVersion = protocolVersion;
    channel = std::make_shared<BasicChannel>(stream, info);
    dispatcher = std::make_shared<ChannelDispatcher>(channel);
}

FrameworkEnd::~FrameworkEnd() {
    // Stops from the top down (dispatcher, channel, then stream) before waiting for the aborted
    // receives to let go.
    dispatcher->Stop();
    channel->Stop();
    stream->Close();
    // Let the aborted operations finish on the I/O thread: a receive still in flight holds the
    // channel (besides this end and its dispatcher), and the stream holds the receive.
    for (int i = 0; i < 500 && (channel.use_count() > 2 || dispatcher.use_count() > 1); ++i) {
        // Gives up after 500 polls of 10 ms, about five seconds, and reaches Drain whether or not
        // the counts have dropped.
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    servant.Drain();
}

std::shared_ptr<VirtualStreamDispatcher> FrameworkEnd::StartStreams(ChannelPacket::Type type) {
    auto streams = std::make_shared<VirtualStreamDispatcher>(dispatcher, type);
    // Start runs before the dispatcher is returned to the caller.
    streams->Start();
    return streams;
}

// Takes ownership of the descriptor; the destructor closes it.
RawPeer::RawPeer(int nativeSocket) : fd_(nativeSocket) {}

RawPeer::~RawPeer() { Close(); }

void RawPeer::Close() {
    if (fd_ >= 0) {
        ::close(fd_);
        // Resetting to -1 makes a second Close, including the one in the destructor, do nothing.
        fd_ = -1;
    }
}

void RawPeer::Send(const ByteVector& bytes) {
    size_t sent = 0;
    while (sent < bytes.size()) {
        // MSG_NOSIGNAL turns a closed peer into an EPIPE system_error instead of a SIGPIPE.
        // Partial sends are resumed from `sent`, and EINTR is retried.
        const ssize_t n = ::send(fd_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            throw std::system_error(errno, std::generic_category(), "send");
        }
        sent += static_cast<size_t>(n);
    }
}

void RawPeer::SendPacket(std::int16_t type, const ByteVector& payload, std::uint32_t subCode) {
    Send(ChannelPacketBytes(type, payload, subCode));
}

std::optional<ByteVector> RawPeer::Receive(std::size_t count, std::chrono::milliseconds timeout) {
    ByteVector out(count);
    size_t got = 0;
    // One deadline covers every partial read, so the timeout bounds the whole receive and not each
    // chunk.
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (got < count) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        // Less than 1 ms left truncates to 0 and also counts as a timeout.
        if (left.count() <= 0) {
            return std::nullopt;
        }
        pollfd pfd{fd_, POLLIN, 0};
        const int ready = ::poll(&pfd, 1, static_cast<int>(left.count()));
        if (ready <= 0) {
            if (ready < 0 && errno == EINTR) {
                continue;
            }
            return std::nullopt;
        }
        const ssize_t n = ::recv(fd_, out.data() + got, count - got, 0);
        // recv returning 0 means the peer closed the stream, and is treated like a timeout.
        if (n <= 0) {
            return std::nullopt;
        }
        got += static_cast<size_t>(n);
    }
    return out;
}

std::optional<RawPeer::Packet> RawPeer::ReceivePacket(std::chrono::milliseconds timeout) {
    // Header layout: length at byte 0 (4 bytes), type at 4 (2), subCode at 6 (4), reserved at 10
    // (4); bytes 14 to 31 are read and ignored.
    const auto header = Receive(32, timeout);
    if (!header) {
        return std::nullopt;
    }
    const auto& h = *header;
    auto u32 = [&](size_t at) {
        return static_cast<uint32_t>(h[at]) | static_cast<uint32_t>(h[at + 1]) << 8 |
               static_cast<uint32_t>(h[at + 2]) << 16 | static_cast<uint32_t>(h[at + 3]) << 24;
    };
    Packet packet;
    const uint32_t length = u32(0);
    // Read as unsigned and then reinterpreted, so wire bytes FF FF give type -1.
    packet.type = static_cast<int16_t>(static_cast<uint16_t>(h[4] | h[5] << 8));
    packet.subCode = u32(6);
    packet.reserved = u32(10);
    if (length > 0) {
        // The payload gets a fresh timeout, so a packet can take up to twice `timeout` in total.
        auto payload = Receive(length, timeout);
        if (!payload) {
            return std::nullopt;
        }
        packet.payload = std::move(*payload);
    }
    return packet;
}

bool RawPeer::IsQuiet(std::chrono::milliseconds quiet) {
    pollfd pfd{fd_, POLLIN, 0};
    // True only when poll times out; readable data, a hang-up or a poll error all give false. No
    // data is consumed.
    return ::poll(&pfd, 1, static_cast<int>(quiet.count())) == 0;
}

bool RawPeer::SeesEnd(std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            return false;
        }
        pollfd pfd{fd_, POLLIN, 0};
        if (::poll(&pfd, 1, static_cast<int>(left.count())) <= 0) {
            return false;
        }
        uint8_t sink[4096];
        // Pending data is thrown away in 4096-byte chunks until recv returns 0 (end) or an error,
        // both of which count as the end.
        const ssize_t n = ::recv(fd_, sink, sizeof sink, 0);
        if (n <= 0) {
            return true;
        }
    }
}

RawPair::RawPair(std::int32_t protocolVersion) {
    // The framework always gets the first descriptor and the peer the second.
    const auto [first, second] = MakeSocketPair();
    end = std::make_unique<FrameworkEnd>(first, protocolVersion);
    peer = std::make_unique<RawPeer>(second);
}

FrameworkPair::FrameworkPair(std::int32_t protocolVersion) {
    const auto [first, second] = MakeSocketPair();
    a = std::make_unique<FrameworkEnd>(first, protocolVersion);
    b = std::make_unique<FrameworkEnd>(second, protocolVersion);
}

std::function<void(boost::future<ChannelPacket>)> PacketProbe::MakeHandler() {
    // Capturing the shared state rather than `this` lets the handler outlive the probe and still
    // record safely.
    return [state = state_](boost::future<ChannelPacket> result) {
        // The thread id lets tests check which thread delivered the completion.
        Call call{std::this_thread::get_id(), {}, {}};
        if (result.has_exception()) {
            call.error = result.get_exception_ptr();
        } else {
            // The packet is move-only, so it is moved into a shared_ptr that GetPacket can hand
            // out more than once.
            call.packet = std::make_shared<ChannelPacket>(result.get());
        }
        std::lock_guard lock(state->mutex);
        state->calls.push_back(std::move(call));
        state->changed.notify_all();
    };
}

bool PacketProbe::WaitForCalls(std::size_t count, std::chrono::milliseconds timeout) const {
    std::unique_lock lock(state_->mutex);
    // The predicate also covers calls recorded before the wait began and spurious wakeups; false
    // means the timeout passed first.
    return state_->changed.wait_for(lock, timeout, [&] { return state_->calls.size() >= count; });
}

std::size_t PacketProbe::CallCount() const {
    std::lock_guard lock(state_->mutex);
    return state_->calls.size();
}

boost::exception_ptr PacketProbe::GetError(std::size_t index) const {
    std::lock_guard lock(state_->mutex);
    // at() throws out_of_range for an index past the calls recorded so far.
    return state_->calls.at(index).error;
}

std::shared_ptr<ChannelPacket> PacketProbe::GetPacket(std::size_t index) const {
    std::lock_guard lock(state_->mutex);
    return state_->calls.at(index).packet;
}

std::thread::id PacketProbe::GetThread(std::size_t index) const {
    std::lock_guard lock(state_->mutex);
    return state_->calls.at(index).thread;
}

ByteVector Le32(std::uint32_t value) {
    // Least significant byte first: 0x01020304 becomes 04 03 02 01.
    return {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value >> 16),
            static_cast<uint8_t>(value >> 24)};
}

ByteVector Le16(std::uint16_t value) { return {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8)}; }

ByteVector ReadResponse(const std::string& data, bool last) {
    ByteVector payload(1 + data.size());
    // ReadResponse("hi", true) gives 01 68 69.
    payload[0] = last ? 1 : 0;
    std::copy(data.begin(), data.end(), payload.begin() + 1);
    return payload;
}

ByteVector ChannelPacketBytes(std::int16_t type, const ByteVector& payload, std::uint32_t subCode) {
    // 4 + 2 + 4 + 4 + 18 = 32 header bytes with reserved written as 0; the length counts only the
    // payload, so an empty payload gives exactly 32 bytes.
    return Concat({Le32(static_cast<uint32_t>(payload.size())), Le16(static_cast<uint16_t>(type)), Le32(subCode),
                   Le32(0), ByteVector(18, 0), payload});
}

ByteVector StreamPacketBytes(std::int32_t wireId, std::int16_t opcode, std::uint32_t sequence,
                             const ByteVector& payload) {
    // A 10-byte header and then the payload; the cast keeps the bit pattern, so a wireId of -5 is
    // written FB FF FF FF.
    return Concat({Le32(static_cast<uint32_t>(wireId)), Le16(static_cast<uint16_t>(opcode)), Le32(sequence), payload});
}

std::string ErrorText(const boost::exception_ptr& error) {
    if (!error) {
        return "<none>";
    }
    try {
        boost::rethrow_exception(error);
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "<unknown>";
    }
}

}  // namespace kcx::testing
