/*
 * Golden-byte tests for three invocation wire formats: the 16-byte InvocationHeader placed in
 * front of a payload, the MethodInvokePacketV4 structure, and the MethodInvokeResult framing.
 * Expected bytes are written as hex text, with quoted ASCII runs, and built through the
 * endpoint_testing helpers. Each golden case marshals, compares the bytes, then unmarshals the
 * result and compares the fields. Other tables cover input that writers never produce but readers
 * accept, and malformed input paired with the reader's exact error text.
 */
#include <kcx/invocation.h>

#include <gtest/gtest.h>

#include <limits>

#include <kcx/exceptions.h>
#include "support/endpoint_bytes.h"

namespace kcx {
namespace {

using endpoint_testing::Bytes;
using endpoint_testing::Concat;
using endpoint_testing::ContentBytes;
using endpoint_testing::HexBytes;
using endpoint_testing::ToBuffer;
using endpoint_testing::ToHex;

const char* const kGuidText = "00112233-4455-6677-8899-aabbccddeeff";

// Builds the prefix shared by every golden packet: structure open 22, the contract "C" and method
// "M" as strings (18, length 01), then 18 24 and the dashed guid text. The instance therefore
// travels as a 36-character string. The tail holds the rest of each case.
Bytes PacketHead(std::string_view tail) {
    return Concat(
        {HexBytes("22 18 01 'C' 18 01 'M' 18 24"), HexBytes(std::string("'") + kGuidText + "'"), HexBytes(tail)});
}

// Stream id 2 is written as FE FF FF FF, which is -2 little-endian. Internal goes out as 08 in the
// third word. The first and fourth words are zero, then the payload follows, and the position is
// rewound to 0.
TEST(InvocationHeaderTest, MarshalPutsSixteenBytesInFrontWithTheIdNegated) {
    InvocationHeader header;
    header.stream_id = 2;
    header.flags = InvocationFlags::Internal;
    header.payload = ToBuffer(HexBytes("41 42"));
    const ResizableBuffer wire = InvocationHeader::Marshal(std::move(header));
    EXPECT_EQ(ToHex(ContentBytes(wire)), ToHex(HexBytes("00 00 00 00 FE FF FF FF 08 00 00 00 00 00 00 00 41 42")));
    EXPECT_EQ(wire.GetPosition(), 0u);
}

// The first and fourth words hold junk that must be ignored. FE FF FF FF is read as -2 with no
// negation, and flags 09 decode as Impersonate|Internal.
TEST(InvocationHeaderTest, UnmarshalKeepsTheIdAsReadAndIgnoresReservedWords) {
    const InvocationHeader header =
        InvocationHeader::Unmarshal(ToBuffer(HexBytes("AA BB CC DD FE FF FF FF 09 00 00 00 11 22 33 44 55 66")));
    EXPECT_EQ(header.stream_id, -2);
    EXPECT_EQ(header.flags, InvocationFlags::Impersonate | InvocationFlags::Internal);
    EXPECT_EQ(ToHex(ContentBytes(header.payload)), "55 66");
    EXPECT_EQ(header.payload.GetPosition(), 0u);
}

// The expected word 00 00 00 80 is the minimum's own bit pattern, so negating it must give back
// the same bits.
TEST(InvocationHeaderTest, NegatesTheSmallestIdWithoutOverflow) {
    InvocationHeader header;
    header.stream_id = std::numeric_limits<std::int32_t>::min();
    const auto wire = ContentBytes(InvocationHeader::Marshal(std::move(header)));
    EXPECT_EQ(ToHex(Bytes(wire.begin() + 4, wire.begin() + 8)), "00 00 00 80");
}

// One golden packet: the argument bytes, the one-way flag, optional tags (absent and empty are
// distinct), and the full expected wire.
struct PacketCase {
    const char* name;
    Bytes arguments;
    bool oneWay;
    boost::optional<InvocationTags> tags;
    Bytes wire;
};

class PacketGoldenTest : public ::testing::TestWithParam<PacketCase> {};

TEST_P(PacketGoldenTest, MarshalsToTheGoldenBytesAndBack) {
    const PacketCase& c = GetParam();
    MethodInvokePacketV4 packet;
    packet.contract = "C";
    packet.method = "M";
    packet.instance = types::Guid::Parse(kGuidText);
    packet.one_way = c.oneWay;
    packet.tags = c.tags;
    packet.arguments = ToBuffer(c.arguments);
    ResizableBuffer wire = MethodInvokePacketV4::Marshal(std::move(packet));
    EXPECT_EQ(ToHex(ContentBytes(wire)), ToHex(c.wire));
    // Packet Marshal leaves the position at the end of the content. The header and result
    // marshallers rewind theirs to 0.
    EXPECT_EQ(wire.GetPosition(), wire.GetSize());

    MethodInvokePacketV4 read = MethodInvokePacketV4::Unmarshal(wire);
    EXPECT_EQ(read.contract, "C");
    EXPECT_EQ(read.method, "M");
    ASSERT_TRUE(read.instance.has_value());
    EXPECT_EQ(types::ToString(*read.instance), kGuidText);
    EXPECT_EQ(read.one_way, c.oneWay);
    // Compares the optionals themselves, so an empty tag map must not read back as absent.
    EXPECT_TRUE(read.tags == c.tags);
    EXPECT_EQ(ToHex(ContentBytes(read.arguments)), ToHex(c.arguments));
    // The arguments come back as a buffer rewound to its start.
    EXPECT_EQ(read.arguments.GetPosition(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Wire, PacketGoldenTest,
    ::testing::Values(PacketCase{"NoArguments", {}, false, boost::none, PacketHead("16 00 5F 59 19 23 2A")},
                      PacketCase{"WithArguments", HexBytes("16 01"), false, boost::none,
                                 PacketHead("16 00 5F 59 19 22 16 01 2A 2A")},
                      PacketCase{"OneWay", {}, true, boost::none, PacketHead("16 01 5F 59 19 23 2A")},
                      PacketCase{"WithTags",
                                 {},
                                 false,
                                 InvocationTags{{"a", "b"}},
                                 PacketHead("16 00 5E 59 19 01 18 01 'a' 18 01 'b' 23 2A")},
                      PacketCase{"EmptyTags", {}, false, InvocationTags{}, PacketHead("16 00 5E 59 19 00 23 2A")}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MethodInvokePacketTest, ArgumentsWithoutHeadRoomGrowAtTheFront) {
    MethodInvokePacketV4 packet;
    packet.contract = std::string(300, 'x');  // longer than any head room
    packet.method = "M";
    // Passes 0 as ToBuffer's second argument, so the 300-byte contract cannot fit in front of the
    // arguments. The round trip checks that nothing is lost when the buffer grows.
    packet.arguments = ToBuffer(HexBytes("16 01"), 0);
    ResizableBuffer wire = MethodInvokePacketV4::Marshal(std::move(packet));
    const MethodInvokePacketV4 read = MethodInvokePacketV4::Unmarshal(wire);
    EXPECT_EQ(read.contract, std::string(300, 'x'));
    EXPECT_FALSE(read.instance.has_value()) << "a packet without instance writes 19";
    EXPECT_EQ(ToHex(ContentBytes(read.arguments)), "16 01");
}

// A wire that only readers meet, with the fields it must decode to.
struct ReadCase {
    const char* name;
    Bytes wire;
    bool instance;
    bool oneWay;
    InvocationTags tags;
};

class PacketReadTest : public ::testing::TestWithParam<ReadCase> {};

TEST_P(PacketReadTest, ReadsWhatWritersDoNotProduce) {
    ResizableBuffer buffer = ToBuffer(GetParam().wire);
    const MethodInvokePacketV4 packet = MethodInvokePacketV4::Unmarshal(buffer);
    EXPECT_EQ(packet.instance.has_value(), GetParam().instance);
    EXPECT_EQ(packet.one_way, GetParam().oneWay);
    // Absent tags compare as an empty map here, since every row expects a map.
    EXPECT_EQ(packet.tags.value_or(InvocationTags{}), GetParam().tags);
}

INSTANTIATE_TEST_SUITE_P(
    Wire, PacketReadTest,
    ::testing::Values(
        ReadCase{"NullInstance", HexBytes("22 18 01 'C' 18 01 'M' 19 16 00 5F 59 19 23 2A"), false, false, {}},
        ReadCase{"OneWayByteTwo", HexBytes("22 18 01 'C' 18 01 'M' 19 16 02 5F 59 19 23 2A"), false, true, {}},
        ReadCase{"FirstOfEqualKeysKept",
                 HexBytes("22 18 01 'C' 18 01 'M' 19 16 00 5E 59 19 02 18 01 'k' 18 01 '1' 18 01 'k' 18 01 '2' 23 2A"),
                 false, false, InvocationTags{{"k", "1"}}}),
    [](const auto& info) { return std::string(info.param.name); });

struct BadPacketCase {
    const char* name;
    Bytes wire;
    const char* message;
};

class BadPacketTest : public ::testing::TestWithParam<BadPacketCase> {};

// Each row expects the message of whichever layer fails, such as the reader, the guid parser or
// the buffer, passed through unchanged.
TEST_P(BadPacketTest, FailsWithTheReadersError) {
    ResizableBuffer buffer = ToBuffer(GetParam().wire);
    try {
        MethodInvokePacketV4::Unmarshal(buffer);
        FAIL() << "no error";
    } catch (const std::exception& e) {
        EXPECT_EQ(std::string(e.what()), GetParam().message);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Wire, BadPacketTest,
    ::testing::Values(BadPacketCase{"NoStructure", HexBytes("18 01 'C'"),
                                    "The expected code type is Structure. The actual one is String."},
                      BadPacketCase{"NullContract", HexBytes("22 19"),
                                    "An unexpected null flag in the control field has been detected."},
                      BadPacketCase{"NotAGuid", HexBytes("22 18 01 'C' 18 01 'M' 18 02 'xy' 16 00 5F 59 19 23 2A"),
                                    "invalid uuid string"},
                      BadPacketCase{"NoClosingByte", HexBytes("22 18 01 'C' 18 01 'M' 19 16 00 5F 59 19 23"),
                                    "The selected position is invalid."},
                      BadPacketCase{"ArgumentsWithoutTwoClosingBytes",
                                    HexBytes("22 18 01 'C' 18 01 'M' 19 16 00 5F 59 19 22 2A"),
                                    "The selected position is invalid."},
                      BadPacketCase{"WrongClosingByte", HexBytes("22 18 01 'C' 18 01 'M' 19 16 00 5F 59 19 23 22"),
                                    "The expected code type is StructureEnd. The actual one is Structure."},
                      BadPacketCase{"TagCountBeyondTheBytes",
                                    HexBytes("22 18 01 'C' 18 01 'M' 19 16 00 5E 59 19 FF FF FF FF 0F"),
                                    "Unexpected I/O device end"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(InvocationTextTest, FlagsAndPacketTexts) {
    // 0 prints as None, and set bits are joined by | in a fixed order. 16 alone prints empty, and
    // in 2|32 only Identificate is kept, so bits other than 1, 2, 4 and 8 are dropped.
    const std::pair<std::uint32_t, const char*> flags[] = {{0, "None"},
                                                           {9, "Impersonate|Internal"},
                                                           {16, ""},
                                                           {15, "Impersonate|Identificate|AdditionalInfo|Internal"},
                                                           {2 | 32, "Identificate"}};
    for (const auto& [value, text] : flags) {
        EXPECT_EQ(ToString(static_cast<InvocationFlags>(value)), text) << value;
    }
    MethodInvokePacketV4 packet;
    packet.contract = "IEndpoint";
    packet.method = "GetNamedPier";
    // The packet text shows only contract, method and one_way.
    EXPECT_EQ(ToString(packet), "IEndpoint::GetNamedPier one_way=false");
}

struct ResultCase {
    const char* name;
    int code;
    std::string message;
    Bytes payload;
    Bytes wire;
};

// Builds the bytes of a failed result. Byte 0 is type 01 and byte 2 is the content length's low
// byte. The content is error flag 01, the code as four little-endian bytes, a one-byte message
// length, then the message. For "boom" the length is 1+4+1+4 = 10. Only one byte is set, so
// messages must stay under 250 bytes.
Bytes ErrorResult(int code, const std::string& message) {
    Bytes out = HexBytes("01 00 00 00 00 00 00 00 01");
    const auto length = static_cast<std::uint64_t>(1 + 4 + 1 + message.size());
    out[2] = static_cast<std::uint8_t>(length);
    for (int i = 0; i < 4; ++i) {
        out.push_back(static_cast<std::uint8_t>(static_cast<std::uint32_t>(code) >> (8 * i)));
    }
    out.push_back(static_cast<std::uint8_t>(message.size()));
    out.insert(out.end(), message.begin(), message.end());
    return out;
}

class ResultGoldenTest : public ::testing::TestWithParam<ResultCase> {};

TEST_P(ResultGoldenTest, MarshalsToTheGoldenBytesAndBack) {
    const ResultCase& c = GetParam();
    MethodInvokeResult result;
    // Code 0 with an empty message is written as success: a zero flag byte followed by the
    // payload.
    result.error = RuntimeError(c.code, c.message);
    result.payload = ToBuffer(c.payload);
    ResizableBuffer wire = MethodInvokeResult::Marshal(std::move(result));
    EXPECT_EQ(ToHex(ContentBytes(wire)), ToHex(c.wire));
    EXPECT_EQ(wire.GetPosition(), 0u);

    const MethodInvokeResult read = MethodInvokeResult::Unmarshal(wire);
    EXPECT_EQ(read.error.GetCode(), c.code);
    EXPECT_EQ(std::string(read.error.what()), c.message);
    EXPECT_EQ(ToHex(ContentBytes(read.payload)), ToHex(c.payload));
}

INSTANTIATE_TEST_SUITE_P(
    Wire, ResultGoldenTest,
    ::testing::Values(
        ResultCase{"Void", 0, "", {}, HexBytes("01 00 01 00 00 00 00 00 00")},
        ResultCase{"Value", 0, "", HexBytes("22 16 01 2A"), HexBytes("01 00 05 00 00 00 00 00 00 22 16 01 2A")},
        ResultCase{"StandardException", -1, "boom", {}, ErrorResult(-1, "boom")},
        ResultCase{"NoContract", 1, "Cannot find the contract X.", {}, ErrorResult(1, "Cannot find the contract X.")},
        ResultCase{"NoInstance",
                   2,
                   "Cannot find the contract instance.",
                   {},
                   ErrorResult(2, "Cannot find the contract instance.")},
        ResultCase{"NoMethod",
                   3,
                   "Cannot find the requested contract method.",
                   {},
                   ErrorResult(3, "Cannot find the requested contract method.")},
        ResultCase{"Serialization", 4, "bad", {}, ErrorResult(4, "bad")},
        ResultCase{"Denied",
                   5,
                   "The method invocation is denied.",
                   {},
                   Concat({HexBytes("01 00 26 00 00 00 00 00 01 05 00 00 00 20"),
                           HexBytes("'The method invocation is denied.'")})},
        ResultCase{"OwnCode", 42, "", {}, HexBytes("01 00 06 00 00 00 00 00 01 2A 00 00 00 00")}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MethodInvokeResultTest, ErrorResultCarriesNoPayload) {
    MethodInvokeResult result;
    result.error = RuntimeError(3, "x");
    result.payload = ToBuffer(HexBytes("22 16 01 2A"));
    // The served side builds failed results without payload; the marshaller keeps what it is given.
    const auto wire = ContentBytes(MethodInvokeResult::Marshal(std::move(result)));
    // Flag, code, the message's length byte plus 'x' (2), then the 4 payload bytes, showing the
    // payload is appended after the message.
    EXPECT_EQ(wire[2], 1 + 4 + 2 + 4);
}

struct ResultReadCase {
    const char* name;
    Bytes wire;
    int code;
    Bytes payload;
};

class ResultReadTest : public ::testing::TestWithParam<ResultReadCase> {};

TEST_P(ResultReadTest, AcceptsWhatWritersDoNotProduce) {
    ResizableBuffer wire = ToBuffer(GetParam().wire);
    const MethodInvokeResult read = MethodInvokeResult::Unmarshal(wire);
    EXPECT_EQ(read.error.GetCode(), GetParam().code);
    EXPECT_EQ(ToHex(ContentBytes(read.payload)), ToHex(GetParam().payload));
}

INSTANTIATE_TEST_SUITE_P(
    Wire, ResultReadTest,
    ::testing::Values(
        ResultReadCase{"TypeTwoIgnoresBitsSixteenToThirtyOne", HexBytes("02 00 FF 7F 05 00 00 00 00 22 16 01 2A"), 0,
                       HexBytes("22 16 01 2A")},
        ResultReadCase{"HasErrorWithCodeZeroIsSuccess", HexBytes("01 00 05 00 00 00 00 00 01 00 00 00 00"), 0, {}},
        ResultReadCase{"BytesAfterTheContentStayUnread", HexBytes("01 00 01 00 00 00 00 00 00 99 99"), 0, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MethodInvokeResultTest, RefusesBrokenResults) {
    // Covers an unknown type, zero content length for both types, a header cut short, and a
    // message length of 09 that exceeds the remaining data.
    const std::pair<Bytes, const char*> cases[] = {
        {HexBytes("03 00 01 00 00 00 00 00 00"), "Invalid method invoke result type (3)."},
        {HexBytes("01 00 00 00 00 00 00 00"), "The content length is invalid."},
        {HexBytes("02 00 01 00 00 00 00 00"), "The content length is invalid."},
        {HexBytes("01 00 01 00 00"), "Unexpected I/O device end"},
        // A length of 2^40 bytes with two bytes behind it ends in end-of-data, not in an
        // attempt to allocate what the peer announced.
        {HexBytes("01 00 00 00 00 00 01 00 00 00"), "Unexpected I/O device end"},
        {HexBytes("01 00 06 00 00 00 00 00 01 05 00 00 00 09"), "Unexpected I/O device end"},
    };
    for (const auto& [bytes, text] : cases) {
        ResizableBuffer wire = ToBuffer(bytes);
        try {
            MethodInvokeResult::Unmarshal(wire);
            ADD_FAILURE() << "no error for " << ToHex(bytes);
        } catch (const std::exception& e) {
            EXPECT_EQ(std::string(e.what()), text) << ToHex(bytes);
        }
    }
}

}  // namespace
}  // namespace kcx
