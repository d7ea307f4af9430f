/*
 * Tests the channel packet: a fixed header of kHeaderSize bytes followed by the payload. Marshal
 * and Unmarshal convert it to and from wire bytes, and UnmarshalAsync reads it from a stream.
 * Marshal moves the payload into the wire buffer with the header in front, whether or not the
 * payload had head room. Unmarshal moves the start offset past the header and keeps the header
 * bytes in front of the payload. The receive tests feed wire bytes to a scripted stream or a Unix
 * socket and check through a handler probe that each receive completes with either a packet or the
 * error.
 */
#include <kcx/channel_packet.h>
#include <kcx/exceptions.h>
#include <kcx/resizable_buffer.h>

#include "support/bytes.h"
#include "support/scripted_stream.h"
#include "support/test_servant.h"
#include "support/unix_socket_pair.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace kcx {
namespace {

using testing::Content;
using testing::Hex;
using testing::ToHex;
using PacketProbe = testing::HandlerProbe<ChannelPacket>;

// Sized to hold the bytes exactly, with headRoom bytes in front; the position ends after the
// payload.
ResizableBuffer Payload(std::string_view bytes, std::size_t headRoom) {
    ResizableBuffer buffer(bytes.size(), headRoom);
    buffer.Write(bytes.data(), bytes.size());
    return buffer;
}

struct HeaderCase {
    // Lets gtest print a case by its name.
    friend void PrintTo(const HeaderCase& value, std::ostream* out) { *out << value.name; }
    std::string name;
    ChannelPacket::Type type;
    std::uint32_t subCode;
    std::uint32_t reserved;
    std::string payload;
    std::string header;  // the 32 header bytes in hex
};

class ChannelHeaderTest : public ::testing::TestWithParam<HeaderCase> {};

TEST_P(ChannelHeaderTest, MarshalsAndUnmarshalsTheGoldenBytes) {
    const auto& param = GetParam();
    // 128 bytes of head room leave space for the header in front of the payload; 0 leaves none.
    for (const std::size_t headRoom : {128u, 0u}) {
        ChannelPacket packet(param.type, Payload(param.payload, headRoom), param.subCode, param.reserved);
        // Marshal takes the payload out of the packet, leaving it empty, and returns the wire
        // rewound to position 0.
        auto wire = packet.Marshal();
        EXPECT_EQ(wire.GetPosition(), 0u);
        EXPECT_EQ(packet.payload.GetSize(), 0u);
        EXPECT_EQ(ToHex(Content(wire)), ToHex(Hex(param.header) + param.payload)) << "head room " << headRoom;

        const auto wireOffset = wire.GetStartOffset();
        const auto back = ChannelPacket::Unmarshal(std::move(wire));
        EXPECT_EQ(back.type, param.type);
        EXPECT_EQ(back.subCode, param.subCode);
        EXPECT_EQ(back.reserved, param.reserved);
        EXPECT_EQ(Content(back.payload), param.payload);
        EXPECT_EQ(back.payload.GetPosition(), 0u);
        // The header stays in front of the payload, ready to be marshalled again.
        EXPECT_EQ(back.payload.GetStartOffset(), wireOffset + ChannelPacket::kHeaderSize);
    }
}

// Each golden header spells out 14 bytes and pads with 36 hex zeros, that is 18 zero bytes, for 32
// in all.
INSTANTIATE_TEST_SUITE_P(
    Golden, ChannelHeaderTest,
    ::testing::Values(HeaderCase{"EmptyInvoke", ChannelPacket::Type::Invoke, 4, 0, "",
                                 "00 00 00 00 06 00 04 00 00 00 00 00 00 00" + std::string(36, '0')},
                      HeaderCase{"DisconnectSubCode", ChannelPacket::Type::Disconnect, 0x01020304, 0, "ab",
                                 "02 00 00 00 03 00 04 03 02 01 00 00 00 00" + std::string(36, '0')},
                      HeaderCase{"HandshakeEndWithReserved", ChannelPacket::Type::Handshake, 1, 0xA0B0C0D0, "xyz",
                                 "03 00 00 00 07 00 01 00 00 00 D0 C0 B0 A0" + std::string(36, '0')}),
    [](const auto& info) { return info.param.name; });

TEST(ChannelPacketTest, HeaderLimitsAndChecks) {
    ChannelPacket packet;
    ResizableBuffer out;
    // 0x7FFFFFFF is written little-endian in the first four bytes. 0x80000000 is refused with
    // invalid_argument before anything is written.
    packet.WriteHeader(out, 0x7FFFFFFF);
    EXPECT_EQ(ToHex(Content(out).substr(0, 4)), "FF FF FF 7F");
    ResizableBuffer refused;
    try {
        packet.WriteHeader(refused, 0x80000000u);
        FAIL();
    } catch (const std::invalid_argument& error) {
        EXPECT_STREQ(error.what(), "The content length is too big.");
    }
    EXPECT_EQ(refused.GetSize(), 0u);

    // A length field that reads as negative is refused with runtime_error.
    auto negative = Hex("FF FF FF FF 02 00") + std::string(26, '\0');
    ResizableBuffer negativeBuffer;
    negativeBuffer.Write(negative.data(), negative.size());
    negativeBuffer.SetPosition(0);
    try {
        packet.ReadHeader(negativeBuffer);
        FAIL();
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "The content length in the channel packet header cannot be negative.");
    }

    // Reserved bytes at offsets 14-31 are ignored.
    auto noisy = Hex("00 00 00 00 02 00 00 00 00 00 00 00 00 00") + std::string(18, '\x5A');
    ResizableBuffer noisyBuffer;
    noisyBuffer.Write(noisy.data(), noisy.size());
    const auto read = ChannelPacket::Unmarshal(std::move(noisyBuffer));
    EXPECT_EQ(read.type, ChannelPacket::Type::Stream);

    // This header declares 10 payload bytes and is followed by one byte too few and then one too
    // many; both mismatches are refused with length_error.
    const auto header10 = Hex("0A 00 00 00 02 00") + std::string(26, '\0');
    for (const std::size_t payload : {9u, 11u}) {
        ResizableBuffer wrong;
        const auto bytes = header10 + std::string(payload, 'p');
        wrong.Write(bytes.data(), bytes.size());
        try {
            ChannelPacket::Unmarshal(std::move(wrong));
            FAIL();
        } catch (const std::length_error& error) {
            EXPECT_STREQ(error.what(), "The content length is invalid.");
        }
    }
}

TEST(ChannelPacketTest, TypeNames) {
    // Values 1 to 8 have names, and 0, 9 and -1 print as Unknown.
    const std::pair<int, const char*> table[] = {{1, "Message"},  {2, "Stream"},  {3, "Disconnect"}, {4, "Transport"},
                                                 {5, "ConnectC"}, {6, "Invoke"},  {7, "Handshake"},  {8, "Shutdown"},
                                                 {0, "Unknown"},  {9, "Unknown"}, {-1, "Unknown"}};
    for (const auto& [value, name] : table) {
        EXPECT_EQ(ToString(static_cast<ChannelPacket::Type>(value)), name) << value;
    }
}

class ChannelPacketReceiveTest : public ::testing::Test {
protected:
    // Starts one asynchronous receive, waits for its handler and drains the servant. It then
    // requires exactly one call, made on the servant's I/O thread.
    void Receive(PacketProbe& probe) {
        ChannelPacket::UnmarshalAsync(stream_, probe.MakeHandler());
        ASSERT_TRUE(probe.WaitForCalls(1));
        servant_.Drain();
        ASSERT_EQ(probe.CallCount(), 1u);
        EXPECT_EQ(probe.GetCalls()[0].thread, servant_.GetIoThreadId());
    }

    testing::TestServant servant_;
    std::shared_ptr<testing::ScriptedStream> stream_ = std::make_shared<testing::ScriptedStream>(&servant_, 7);
};

TEST_F(ChannelPacketReceiveTest, ReadsPacketsBackToBackIncludingEmptyOnes) {
    // An empty Disconnect packet goes ahead of a full Invoke packet. The first receive must stop
    // at the end of its header and leave the second packet whole.
    ChannelPacket empty(ChannelPacket::Type::Disconnect, ResizableBuffer(0, 128));
    ChannelPacket full(ChannelPacket::Type::Invoke, Payload("payload bytes", 128), 4);
    stream_->Feed(Content(empty.Marshal()) + Content(full.Marshal()));

    PacketProbe first;
    Receive(first);
    const auto disconnect = first.Get();
    EXPECT_EQ(disconnect.type, ChannelPacket::Type::Disconnect);
    EXPECT_EQ(disconnect.payload.GetSize(), 0u);

    PacketProbe second;
    Receive(second);
    const auto invoke = second.Get();
    EXPECT_EQ(invoke.type, ChannelPacket::Type::Invoke);
    EXPECT_EQ(invoke.subCode, 4u);
    EXPECT_EQ(Content(invoke.payload), "payload bytes");
    // The two receives consume the bytes exactly, leaving nothing unread.
    EXPECT_EQ(stream_->GetUnread(), 0u);
}

TEST_F(ChannelPacketReceiveTest, RefusesBadLengthsWithoutReadingThePayload) {
    const auto negative = Hex("FF FF FF FF 02 00") + std::string(26, '\0');
    stream_->Feed(negative + "tail");
    PacketProbe probe;
    Receive(probe);
    try {
        probe.Get();
        FAIL();
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "The content length in the channel packet header cannot be negative.");
    }
    // Only the 4 bytes of "tail" are left: the header was read, and the refused length stopped the
    // payload read.
    EXPECT_EQ(stream_->GetUnread(), 4u);

    // Beyond what the receiver accepts: refused before anything is allocated.
    const auto huge = Hex("01 00 00 10 02 00") + std::string(26, '\0');
    auto other = std::make_shared<testing::ScriptedStream>(&servant_, 64);
    other->Feed(huge + "tail");
    PacketProbe refused;
    ChannelPacket::UnmarshalAsync(other, refused.MakeHandler());
    ASSERT_TRUE(refused.WaitForCalls(1));
    // The oversized length fails with length_error and again leaves only "tail" unread.
    EXPECT_THROW(refused.Get(), std::length_error);
    EXPECT_EQ(other->GetUnread(), 4u);
}

TEST_F(ChannelPacketReceiveTest, StreamEndingInsideTheHeaderCompletesOnceWithTheError) {
    // 20 bytes is fewer than a full header, so the stream ends while the header is being read.
    stream_->Feed(std::string(20, '\0'));
    stream_->EndInput();
    PacketProbe probe;
    Receive(probe);
    // Receive has already checked that the handler ran exactly once; the error it got is
    // IoDeviceEndError.
    EXPECT_THROW(probe.Get(), IoDeviceEndError);
}

TEST(ChannelPacketSocketTest, TravelsOverAUnixSocket) {
    testing::TempDir dir;
    testing::TestServant servant;
    auto pair = testing::MakeUnixSocketPair(servant, dir.File("p.sock"));
    // A 100000-byte payload checks that the receive gathers the whole payload from the socket.
    ChannelPacket packet(ChannelPacket::Type::Stream, Payload(std::string(100000, 's'), 128));
    auto wire = packet.Marshal();
    pair.client->Write(wire.GetData(), wire.GetSize());

    PacketProbe probe;
    ChannelPacket::UnmarshalAsync(pair.peer, probe.MakeHandler());
    ASSERT_TRUE(probe.WaitForCalls(1));
    EXPECT_EQ(probe.Get().payload.GetSize(), 100000u);

    PacketProbe closed;
    // A receive that is pending when the client closes completes with IoDeviceEndError.
    ChannelPacket::UnmarshalAsync(pair.peer, closed.MakeHandler());
    pair.client->Close();
    ASSERT_TRUE(closed.WaitForCalls(1));
    EXPECT_THROW(closed.Get(), IoDeviceEndError);
    pair.Shutdown();
}

}  // namespace
}  // namespace kcx
