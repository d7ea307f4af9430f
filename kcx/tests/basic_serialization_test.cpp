/*
 * Checks the basic binary encoding used by BasicWriter and BasicReader by comparing written bytes
 * against fixed hex strings, then reading them back. It covers 7-bit variable-length integers,
 * length-prefixed strings, GUIDs, fixed-size integers and length-prefixed protobuf messages.
 * Writers fill a ResizableBuffer that is rewound with SetPosition(0) before reading. Error cases
 * read from a ReadonlyBuffer over fixed bytes. TrickleDevice repeats several reads one byte at a
 * time, so readers must loop over short reads rather than trust one Read call.
 */
#include <kcx/basic_serialization.h>
#include <kcx/exceptions.h>
#include <kcx/readonly_buffer.h>
#include <kcx/resizable_buffer.h>

#include "support/bytes.h"

#include <google/protobuf/wrappers.pb.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <limits>
#include <stdexcept>

namespace kcx {
namespace {

using testing::Content;
using testing::ErrorText;
using testing::Hex;
using testing::ToHex;

// Serves at most one byte per Read: the readers must complete partial reads.
class TrickleDevice : public IoDeviceInterface {
public:
    explicit TrickleDevice(std::string data) : data_(std::move(data)) {}
    // Returns 0 both for a zero count and at the end of the data, so a reader sees the end only
    // when it asks for bytes after the last one.
    std::size_t Read(void* out, std::size_t count) override {
        if (count == 0 || position_ == data_.size()) {
            return 0;
        }
        *static_cast<char*>(out) = data_[position_++];
        return 1;
    }
    // Accepts and discards everything, reporting the full count as written; only the read side is
    // exercised through this device.
    std::size_t Write(const void*, std::size_t count) override { return count; }

private:
    std::string data_;
    std::size_t position_ = 0;
};

// One golden pair: an unsigned value and its expected encoding as space-separated hex.
struct VarIntCase {
    std::uint64_t value;
    std::string wire;
};

class SevenBitTest : public ::testing::TestWithParam<VarIntCase> {};

TEST_P(SevenBitTest, EncodesAndDecodes) {
    ResizableBuffer buffer;
    // Each byte carries 7 value bits, low group first, with 0x80 set while more follow; 300 has
    // low group 0x2C, marked 0xAC, then 300 >> 7 = 2 gives 0x02.
    BasicWriter(buffer).Write7BitEncodedUInt64(GetParam().value);
    EXPECT_EQ(ToHex(Content(buffer)), ToHex(Hex(GetParam().wire)));

    buffer.SetPosition(0);
    EXPECT_EQ(BasicReader(buffer).Read7BitEncodedUInt64(), GetParam().value);
    // The 32-bit reader is tried only on values that fit, so the two 64-bit-only cases skip it.
    if (GetParam().value <= std::numeric_limits<std::uint32_t>::max()) {
        buffer.SetPosition(0);
        EXPECT_EQ(BasicReader(buffer).Read7BitEncodedUInt32(), GetParam().value);
    }
    // Checks that the last read consumed the whole encoding and nothing after it.
    EXPECT_EQ(buffer.GetRemaining(), 0u);
}

// 180 = 128 + 52, so the first byte is 0x34 | 0x80 = B4 and the second 01; the 64-bit maximum
// needs ten bytes, the last holding its single top bit.
INSTANTIATE_TEST_SUITE_P(
    Golden, SevenBitTest,
    ::testing::Values(VarIntCase{0, "00"}, VarIntCase{127, "7F"}, VarIntCase{128, "80 01"}, VarIntCase{180, "B4 01"},
                      VarIntCase{300, "AC 02"}, VarIntCase{4294967295u, "FF FF FF FF 0F"},
                      VarIntCase{std::numeric_limits<std::uint64_t>::max(), "FF FF FF FF FF FF FF FF FF 01"}));

struct DecodeCase {
    std::string name;
    std::string wire;
    bool wide;
    std::string expected;  // value in decimal, or the error text
};

class SevenBitDecodeTest : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(SevenBitDecodeTest, DropsHighBitsAndRefusesOverlongForms) {
    const auto wire = Hex(GetParam().wire);
    ReadonlyBuffer buffer(wire.data(), wire.size());
    BasicReader reader(buffer);
    std::string result;
    try {
        // Both results and error messages become strings, so one expected column holds either.
        result = std::to_string(GetParam().wide ? reader.Read7BitEncodedUInt64() : reader.Read7BitEncodedUInt32());
    } catch (const std::exception& error) {
        result = error.what();
    }
    EXPECT_EQ(result, GetParam().expected);
}

// For 32 bits the fifth byte may carry only 4 useful bits: 7F decodes to 4294967295 with its upper
// bits dropped, while FF asks for a sixth byte and is refused; the tenth byte of a 64-bit value
// behaves the same way.
INSTANTIATE_TEST_SUITE_P(
    Cases, SevenBitDecodeTest,
    ::testing::Values(DecodeCase{"HighBitsOfFifthByteDropped", "FF FF FF FF 7F", false, "4294967295"},
                      DecodeCase{"FifthContinuationRefused", "FF FF FF FF FF", false,
                                 "The specified 7bit-encoded uint32_t is invalid."},
                      DecodeCase{"TenthContinuationRefused", "FF FF FF FF FF FF FF FF FF FF", true,
                                 "The specified 7bit-encoded uint64_t is invalid."},
                      DecodeCase{"HighBitsOfTenthByteDropped", "FF FF FF FF FF FF FF FF FF 7F", true,
                                 "18446744073709551615"},
                      DecodeCase{"EndInsideTheValue", "80 80", false, "Unexpected I/O device end"}),
    [](const auto& info) { return info.param.name; });

TEST(StringSerializationTest, GoldenBytes) {
    ResizableBuffer empty;
    BasicWriter(empty).WriteString("");
    EXPECT_EQ(ToHex(Content(empty)), "00");

    ResizableBuffer text;
    // The stream operator on a string_view writes the same length-prefixed form as WriteString.
    BasicWriter(text) << std::string_view("hi");
    EXPECT_EQ(ToHex(Content(text)), "02 68 69");

    // 128 bytes is the first length whose prefix needs two bytes, 80 01.
    const std::string long128(128, 'a');
    ResizableBuffer longer;
    BasicWriter(longer).WriteString(long128);
    EXPECT_EQ(Content(longer), Hex("80 01") + long128);
    longer.SetPosition(0);
    EXPECT_EQ(BasicReader(longer).ReadString(), long128);
}

TEST(StringSerializationTest, WriterRefusesTooLongStringsBeforeWriting) {
    ResizableBuffer buffer;
    // 2147483648 is one more than the largest 32-bit signed length; only one real byte exists, so
    // success would read past it, and the size check of 0 proves the refusal happens before any
    // output.
    const char byte = 'x';
    EXPECT_EQ(ErrorText<std::length_error>([&] { BasicWriter(buffer).WriteString(&byte, 2147483648u); }),
              "The specified string is too long.");
    EXPECT_EQ(buffer.GetSize(), 0u);
}

struct StringReadCase {
    std::string name;
    std::string wire;
    std::string expected;  // the string, or the error text
};

class StringReadTest : public ::testing::TestWithParam<StringReadCase> {};

TEST_P(StringReadTest, ReadsExactlyTheAnnouncedBytes) {
    const auto wire = Hex(GetParam().wire);
    // Each case runs twice, once over the whole buffer and once one byte per Read, with a fresh
    // device and reader each time.
    for (const bool trickle : {false, true}) {
        ReadonlyBuffer buffer(wire.data(), wire.size());
        TrickleDevice slow(wire);
        BasicReader reader(trickle ? static_cast<IoDeviceInterface&>(slow) : buffer);
        std::string result;
        try {
            reader >> result;
        } catch (const std::exception& error) {
            result = error.what();
        }
        EXPECT_EQ(result, GetParam().expected) << (trickle ? "device with partial reads" : "buffer");
    }
}

// 80 80 80 80 08 decodes to 8 << 28 = 2147483648, negative as a signed 32-bit length; FF FF FF FF
// 07 decodes to 2147483647 with a single byte of data behind it.
INSTANTIATE_TEST_SUITE_P(
    Cases, StringReadTest,
    ::testing::Values(StringReadCase{"Empty", "00", ""}, StringReadCase{"Text", "03 61 62 63", "abc"},
                      StringReadCase{"NegativeLength", "80 80 80 80 08", "The string length cannot be negative."},
                      StringReadCase{"DeviceEndsEarly", "05 61 62 63", "Unexpected I/O device end"},
                      // A peer-chosen length far beyond the bytes present is refused, not allocated.
                      StringReadCase{"HugeLengthShortData", "FF FF FF FF 07 61", "Unexpected I/O device end"}),
    [](const auto& info) { return info.param.name; });

TEST(GuidSerializationTest, WireFormSwapsTheFirstThreeGroups) {
    const auto guid = types::Guid::Parse("00112233-4455-6677-8899-aabbccddeeff");
    ResizableBuffer buffer;
    BasicWriter(buffer) << guid;
    // The first 4-byte group and the next two 2-byte groups are written byte-reversed; the last 8
    // bytes keep their text order.
    EXPECT_EQ(ToHex(Content(buffer)), "33 22 11 00 55 44 77 66 88 99 AA BB CC DD EE FF");

    for (const bool trickle : {false, true}) {
        // The device copies the buffer's content before the rewind, so both reads start from the
        // same 16 bytes.
        TrickleDevice slow(Content(buffer));
        buffer.SetPosition(0);
        types::Guid read;
        BasicReader(trickle ? static_cast<IoDeviceInterface&>(slow) : buffer) >> read;
        EXPECT_EQ(read, guid);
    }

    // One byte short of the 16 a GUID needs must fail with the device-end error.
    const auto shortWire = Content(buffer).substr(0, 15);
    ReadonlyBuffer truncated(shortWire.data(), shortWire.size());
    EXPECT_THROW(BasicReader(truncated).ReadGuid(), IoDeviceEndError);
}

TEST(IntegerSerializationTest, LittleEndian) {
    ResizableBuffer buffer;
    // WriteInteger returns the writer, so calls chain; -2 as int16_t is FFFE, written low byte
    // first.
    BasicWriter(buffer).WriteInteger<std::uint32_t>(0x01020304).WriteInteger<std::int16_t>(-2);
    EXPECT_EQ(ToHex(Content(buffer)), "04 03 02 01 FE FF");
    buffer.SetPosition(0);
    BasicReader reader(buffer);
    EXPECT_EQ(reader.ReadInteger<std::uint32_t>(), 0x01020304u);
    EXPECT_EQ(reader.ReadInteger<std::int16_t>(), -2);
}

// A default message serializes to no bytes, so only the zero length prefix is written.
TEST(MessageSerializationTest, EmptyMessageIsOneZeroByte) {
    ResizableBuffer buffer;
    BasicWriter(buffer) << google::protobuf::StringValue();
    EXPECT_EQ(ToHex(Content(buffer)), "00");
    buffer.SetPosition(0);
    google::protobuf::StringValue read;
    // The stale value shows that reading replaces the target's contents rather than merging into
    // them.
    read.set_value("stale");
    BasicReader(buffer) >> read;
    EXPECT_EQ(read.value(), "");
}

TEST(MessageSerializationTest, ReaderStopsAtTheMessageLength) {
    google::protobuf::StringValue message;
    message.set_value("payload");
    ResizableBuffer buffer;
    BasicWriter(buffer) << message;
    // Two extra bytes after the message must be left unread.
    buffer.Write("\x2A\x2A", 2);
    // 09 is the message length, 0A is field 1 as length-delimited, and 07 is the length of
    // "payload".
    EXPECT_EQ(ToHex(Content(buffer).substr(0, 3)), "09 0A 07");

    buffer.SetPosition(0);
    google::protobuf::StringValue read;
    BasicReader reader(buffer);
    reader >> read;
    EXPECT_EQ(read.value(), "payload");
    // The reader consumed exactly the 1 + 9 message bytes, leaving the two extra ones.
    EXPECT_EQ(buffer.GetRemaining(), 2u);
}

// Truncation must surface as IoDeviceEndError both from the byte-by-byte device and from a plain
// buffer.
TEST(MessageSerializationTest, TruncatedOrBadMessagesFail) {
    google::protobuf::StringValue message;
    message.set_value("payload");
    ResizableBuffer buffer;
    BasicWriter(buffer) << message;
    const auto wire = Content(buffer);

    // Cut inside the message: the bytes end before the announced length.
    const auto cut = wire.substr(0, wire.size() - 3);
    TrickleDevice slow(cut);
    google::protobuf::StringValue read;
    EXPECT_THROW(BasicReader(slow) >> read, IoDeviceEndError);
    ReadonlyBuffer shortBuffer(cut.data(), cut.size());
    EXPECT_THROW(BasicReader(shortBuffer) >> read, IoDeviceEndError);

    // Ten bytes ending in 01 decode to 1 << 63, which is negative as a signed 64-bit length.
    const auto negative = Hex("80 80 80 80 80 80 80 80 80 01");
    ReadonlyBuffer negativeBuffer(negative.data(), negative.size());
    EXPECT_EQ(ErrorText<std::length_error>([&] { BasicReader(negativeBuffer) >> read; }),
              "The protobuf message length cannot be negative.");

    // The length 2 is fully present, but the body 0A 05 announces a 5-byte field that is not
    // there, so the protobuf parse itself fails.
    const auto garbage = Hex("02 0A 05");
    ReadonlyBuffer garbageBuffer(garbage.data(), garbage.size());
    EXPECT_EQ(ErrorText<std::runtime_error>([&] { BasicReader(garbageBuffer) >> read; }),
              "Failed to deserialize the protobuf message.");
}

}  // namespace
}  // namespace kcx
