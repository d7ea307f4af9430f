/*
 * Golden-byte tests of VirtualStreamPacket's wire form: a 4-byte little-endian id written negated,
 * a 2-byte opcode, a 4-byte sequence, then the payload. Each case is marshalled with and without
 * head room and checked byte for byte, then its wire bytes are parsed back. Further tests cover
 * unknown opcodes, a short header and the text forms.
 */
#include <kcx/virtual_stream_packet.h>

#include <gtest/gtest.h>

#include <climits>

#include <kcx/exceptions.h>
#include "support/channel_fixture.h"

namespace kcx {
namespace {

using testing::ByteVector;
using testing::Concat;
using testing::Le16;
using testing::Le32;
using Opcode = VirtualStreamPacket::Opcode;

// headRoom reserves space in front of the data, so marshalling is tested both with room to prepend
// the header and with none.
ResizableBuffer Payload(const ByteVector& bytes, size_t headRoom) {
    ResizableBuffer buffer(bytes.size(), headRoom);
    if (!bytes.empty()) {
        buffer.Write(bytes.data(), bytes.size());
    }
    return buffer;
}

struct WireCase {
    const char* name;
    int32_t id;
    Opcode opcode;
    uint32_t sequence;
    ByteVector payload;
    ByteVector wire;
};

class VirtualStreamPacketWire : public ::testing::TestWithParam<WireCase> {};

TEST_P(VirtualStreamPacketWire, MarshalsTheNegatedIdAndParsesWhatItReads) {
    const WireCase& c = GetParam();
    for (size_t headRoom : {size_t{128}, size_t{0}}) {
        VirtualStreamPacket packet(c.id, c.opcode, c.sequence, Payload(c.payload, headRoom));
        const ResizableBuffer marshalled = packet.Marshal();
        EXPECT_EQ(endpoint_testing::ContentBytes(marshalled), c.wire) << "head room " << headRoom;
        EXPECT_EQ(marshalled.GetPosition(), 0u);
        // After Marshal, the packet's own payload is empty and the returned buffer is positioned
        // at its start.
        EXPECT_EQ(packet.payload.GetSize(), 0u);
    }

    // The reader keeps the id it reads: the sender's id negated, i.e. the receiver's own id.
    VirtualStreamPacket parsed(Payload(c.wire, 0));
    EXPECT_EQ(parsed.id, VirtualStreamPacket::NegateId(c.id));
    EXPECT_EQ(parsed.opcode, c.opcode);
    EXPECT_EQ(parsed.sequence, c.sequence);
    EXPECT_EQ(endpoint_testing::ContentBytes(parsed.payload), c.payload);
    EXPECT_EQ(parsed.payload.GetPosition(), 0u);
}

// Worked case: id 7 negated is -7, written F9 FF FF FF. Opcode 0 and sequence 0 follow, then 4096
// as 00 10 00 00. INT32_MIN negates to itself (0x80000000) and INT32_MAX to 0x80000001.
INSTANTIATE_TEST_SUITE_P(
    Golden, VirtualStreamPacketWire,
    ::testing::Values(
        // A read request for 4096 bytes of the sender's stream 7: the credit is an unsigned count.
        WireCase{"ReadRequest4096Stream7", 7, Opcode::ReadRequest, 0, Le32(4096),
                 ByteVector{0xF9, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x00}},
        WireCase{"ReadRequestLargestCredit", 5, Opcode::ReadRequest, 3, Le32(0x7FFFFFFF),
                 Concat({Le32(0xFFFFFFFB), Le16(0), Le32(3), ByteVector{0xFF, 0xFF, 0xFF, 0x7F}})},
        WireCase{"ReadResponseLast", -2, Opcode::ReadResponse, 1, ByteVector{0x01, 'a', 'b'},
                 Concat({Le32(2), Le16(1), Le32(1), ByteVector{0x01, 'a', 'b'}})},
        WireCase{"ReadResponseOnlyFlag", 9, Opcode::ReadResponse, 0xFFFFFFFF, ByteVector{0x00},
                 Concat({Le32(0xFFFFFFF7), Le16(1), Le32(0xFFFFFFFF), ByteVector{0x00}})},
        WireCase{"RejectNamesTheOpcode", 5, Opcode::Reject, 1, ByteVector{},
                 Concat({Le32(0xFFFFFFFB), Le16(2), Le32(1)})},
        WireCase{"DisposeStreamZero", 0, Opcode::Dispose, 2, ByteVector{}, Concat({Le32(0), Le16(3), Le32(2)})},
        WireCase{"SmallestIdNegatesToItself", INT32_MIN, Opcode::Dispose, 0, ByteVector{},
                 Concat({Le32(0x80000000), Le16(3), Le32(0)})},
        WireCase{"LargestId", INT32_MAX, Opcode::ReadRequest, 0, Le32(1),
                 Concat({Le32(0x80000001), Le16(0), Le32(0), Le32(1)})}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(VirtualStreamPacket, UnknownOpcodeIsKeptAsRead) {
    // 0xFFFF read as a signed 16-bit opcode is -1. It is kept as read and prints as Unknown.
    VirtualStreamPacket parsed(Payload(Concat({Le32(4), Le16(0xFFFF), Le32(0)}), 0));
    EXPECT_EQ(static_cast<int>(parsed.opcode), -1);
    EXPECT_EQ(ToString(parsed.opcode), "Unknown");
    EXPECT_EQ(ToString(parsed), "{id: 4, op: -1, seq: 0}");
}

TEST(VirtualStreamPacket, ShortHeaderIsTheDeviceEnd) {
    // Nine bytes cannot hold the 10-byte header, so parsing throws IoDeviceEndError.
    EXPECT_THROW(VirtualStreamPacket(Payload(ByteVector(9, 0), 0)), IoDeviceEndError);
}

TEST(VirtualStreamPacket, TextForms) {
    VirtualStreamPacket packet(7, Opcode::ReadRequest, 0, ResizableBuffer());
    EXPECT_EQ(ToString(packet), "{id: 7, op: 0, seq: 0}");
    EXPECT_EQ(ToString(Opcode::ReadResponse), "ReadResponse");
    EXPECT_EQ(ToString(Opcode::Dispose), "Dispose");
    // An opcode value with no name, such as 4, prints as Unknown.
    EXPECT_EQ(ToString(static_cast<Opcode>(4)), "Unknown");
}

}  // namespace
}  // namespace kcx
