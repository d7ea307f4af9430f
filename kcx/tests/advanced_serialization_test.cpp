/*
 * Tests the advanced serializer's wire format against golden bytes. The formats covered are
 * type-code names, the one-byte control field, typed scalars, GUIDs, protobuf messages, and lists
 * of messages, GUIDs, strings and bytes. The control byte holds the type code shifted left by one,
 * the null flag in bit 0 and the extended flag in 0x40, while the reader ignores 0x80. Each
 * parameterised value case writes with AdvancedWriter, compares the hex, then reads the bytes back
 * with AdvancedReader and requires the buffer to be fully consumed. Separate tests cover a large
 * byte array read from a buffer and from a device that returns data in pieces. Others cover
 * refusals: element null flags, oversized list counts and missing invokers.
 */
#include <kcx/advanced_serialization.h>
#include <kcx/exceptions.h>
#include <kcx/readonly_buffer.h>
#include <kcx/resizable_buffer.h>

#include "support/bytes.h"

#include <google/protobuf/wrappers.pb.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <optional>
#include <stdexcept>

namespace kcx {
namespace {

using testing::Content;
using testing::Hex;
using testing::ToHex;

TEST(TypeCodeTest, NamesAndUnassignedValues) {
    // Values 0, 20 and 23 have no name in this table and must map to "Unknown".
    const std::pair<int, const char*> table[] = {
        {1, "SignedInt8"},  {2, "UnsignedInt8"}, {11, "Boolean"},    {12, "String"}, {14, "Array"},
        {15, "Dictionary"}, {17, "Structure"},   {18, "UserStream"}, {19, "Guid"},   {21, "StructureEnd"},
        {22, "Array64"},    {0, "Unknown"},      {20, "Unknown"},    {23, "Unknown"}};
    for (const auto& [value, name] : table) {
        EXPECT_EQ(ToString(static_cast<TypeCode>(value)), name) << value;
    }
}

struct CtrlCase {
    std::string name;
    int byte;
    bool nullable;
    TypeCode code;
    bool extended;
    // expected holds "null" or "value" when the read succeeds, or the error text when it throws.
    std::string expected;  // "null", "value" or the error text
};

class CtrlFieldTest : public ::testing::TestWithParam<CtrlCase> {};

TEST_P(CtrlFieldTest, ChecksCodeThenNullThenExtended) {
    const auto& param = GetParam();
    // The wire is the single control byte under test.
    const auto wire = testing::Bytes({param.byte});
    ReadonlyBuffer buffer(wire.data(), wire.size());
    AdvancedReader reader(buffer);
    std::string result;
    try {
        result = reader.CheckCtrlFieldAndGetIsNull(param.nullable, param.code, param.extended) ? "null" : "value";
    } catch (const SerializationError& error) {
        result = error.what();
    }
    EXPECT_EQ(result, param.expected);
    // Even when the check throws, the one control byte has been read.
    EXPECT_EQ(buffer.GetRemaining(), 0u) << "the control byte is consumed in every case";
}

INSTANTIATE_TEST_SUITE_P(Cases, CtrlFieldTest,
                         ::testing::Values(CtrlCase{"NullGuidAllowed", 0x27, true, TypeCode::Guid, false, "null"},
                                           CtrlCase{"NullGuidRefused", 0x27, false, TypeCode::Guid, false,
                                                    "An unexpected null flag in the control field has been detected."},
                                           CtrlCase{"WrongCode", 0x18, true, TypeCode::Guid, false,
                                                    "The expected code type is Guid. The actual one is String."},
                                           CtrlCase{"UnknownCode", 0x28, true, TypeCode::Guid, false,
                                                    "The expected code type is Guid. The actual one is Unknown."},
                                           CtrlCase{"ExtendedNotExpected", 0x5C, false, TypeCode::Array, false,
                                                    "An invalid extended flag in the control field has been detected."},
                                           CtrlCase{"HighBitIgnored", 0x9C, false, TypeCode::Array, false, "value"},
                                           CtrlCase{"ExtendedExpected", 0x5C, false, TypeCode::Array, true, "value"},
                                           // The code is tested before the null flag.
                                           CtrlCase{"CodeBeforeNull", 0x19, false, TypeCode::Guid, false,
                                                    "The expected code type is Guid. The actual one is String."}),
                         [](const auto& info) { return info.param.name; });

// The writer composes the same layout the reader checks.
TEST(CtrlFieldTest, WriterComposesTheByte) {
    ResizableBuffer buffer;
    AdvancedWriter writer(buffer);
    writer.WriteCtrlField(false, TypeCode::Structure, false);
    writer.WriteCtrlField(true, TypeCode::Structure, false);
    writer.WriteCtrlField(false, TypeCode::Array, true);
    writer.WriteCtrlField(true, TypeCode::String, true);
    writer.WriteCtrlField(false, TypeCode::StructureEnd, false);
    // For example, Structure (17) shifted left is 0x22, and setting the null bit gives 0x23. Array
    // (14) becomes 0x1C, and with the extended bit 0x5C. String (12) with null and extended gives
    // 0x59, and StructureEnd (21) gives 0x2A.
    EXPECT_EQ(ToHex(Content(buffer)), "22 23 5C 59 2A");
}

struct ValueCase {
    std::string name;
    std::function<void(AdvancedWriter&)> write;
    std::string wire;
    std::function<void(AdvancedReader&)> readAndCheck;
};

class TypedValueTest : public ::testing::TestWithParam<ValueCase> {};

TEST_P(TypedValueTest, GoldenBytesBothWays) {
    ResizableBuffer buffer;
    AdvancedWriter writer(buffer);
    GetParam().write(writer);
    // Both sides go through ToHex, so spacing and letter case in the golden string do not matter.
    EXPECT_EQ(ToHex(Content(buffer)), ToHex(Hex(GetParam().wire)));
    buffer.SetPosition(0);
    AdvancedReader reader(buffer);
    GetParam().readAndCheck(reader);
    // Reading back must consume exactly the bytes that were written.
    EXPECT_EQ(buffer.GetRemaining(), 0u);
}

template <class T>
std::function<void(AdvancedReader&)> Expect(T expected) {
    return [expected](AdvancedReader& reader) {
        T value{};
        ReadValue(reader, value);
        EXPECT_EQ(value, expected);
    };
}

google::protobuf::StringValue Message(std::string text) {
    google::protobuf::StringValue message;
    message.set_value(std::move(text));
    return message;
}

// Multi-byte integers follow their control byte in little-endian order. For example, 0x01020304 is
// written as 04 03 02 01 and -2 as FE followed by seven FF bytes.
INSTANTIATE_TEST_SUITE_P(
    Golden, TypedValueTest,
    ::testing::Values(
        ValueCase{"True", [](auto& w) { WriteValue(w, true); }, "16 01", Expect(true)},
        ValueCase{"UInt32", [](auto& w) { WriteValue(w, std::uint32_t{0x01020304}); }, "0C 04 03 02 01",
                  Expect(std::uint32_t{0x01020304})},
        ValueCase{"Int64", [](auto& w) { WriteValue(w, std::int64_t{-2}); }, "0E FE FF FF FF FF FF FF FF",
                  Expect(std::int64_t{-2})},
        ValueCase{"UInt64", [](auto& w) { WriteValue(w, std::uint64_t{1}); }, "10 01 00 00 00 00 00 00 00",
                  Expect(std::uint64_t{1})},
        ValueCase{"String", [](auto& w) { WriteValue(w, "ab"); }, "18 02 61 62", Expect(std::string("ab"))},
        ValueCase{"Guid", [](auto& w) { WriteValue(w, types::Guid::Parse("00112233-4455-6677-8899-aabbccddeeff")); },
                  "26 33 22 11 00 55 44 77 66 88 99 AA BB CC DD EE FF",
                  Expect(types::Guid::Parse("00112233-4455-6677-8899-aabbccddeeff"))},
        ValueCase{"Message", [](auto& w) { WriteValue(w, Message("x")); }, "5C 04 03 0A 01 78",
                  [](auto& r) {
                      google::protobuf::StringValue read;
                      ReadValue(r, read);
                      EXPECT_EQ(read.value(), "x");
                  }},
        // The body of an Array value; the caller writes the outer control byte.
        ValueCase{"MessageBodyPresent",
                  [](auto& w) {
                      const auto message = Message("x");
                      TypeInfoImpl<google::protobuf::StringValue>::Write(w, &message);
                  },
                  "04 03 0A 01 78",
                  [](auto& r) {
                      google::protobuf::StringValue read;
                      TypeInfoImpl<google::protobuf::StringValue>::Read(r, &read, false);
                      EXPECT_EQ(read.value(), "x");
                  }},
        ValueCase{"MessageBodyAbsent", [](auto& w) { TypeInfoImpl<google::protobuf::StringValue>::Write(w, nullptr); },
                  "04", [](auto& r) { TypeInfoImpl<google::protobuf::StringValue>::Read(r, nullptr, true); }},
        ValueCase{"EmptyMessageList",
                  [](auto& w) {
                      const std::vector<google::protobuf::StringValue> list;
                      TypeInfoImpl<std::vector<google::protobuf::StringValue>>::Write(w, &list);
                  },
                  "1D 00",
                  [](auto& r) {
                      std::vector<google::protobuf::StringValue> list(3);
                      TypeInfoImpl<std::vector<google::protobuf::StringValue>>::Read(r, &list, false);
                      EXPECT_TRUE(list.empty());
                  }},
        ValueCase{"MessageList",
                  [](auto& w) {
                      const std::vector<google::protobuf::StringValue> list{Message("a"), Message("")};
                      TypeInfoImpl<std::vector<google::protobuf::StringValue>>::Write(w, &list);
                  },
                  "1D 02 5C 04 03 0A 01 61 5C 04 00",
                  [](auto& r) {
                      std::vector<google::protobuf::StringValue> list;
                      TypeInfoImpl<std::vector<google::protobuf::StringValue>>::Read(r, &list, false);
                      ASSERT_EQ(list.size(), 2u);
                      EXPECT_EQ(list[0].value(), "a");
                      EXPECT_EQ(list[1].value(), "");
                  }},
        ValueCase{"GuidList",
                  [](auto& w) {
                      const std::vector<types::Guid> list{types::Guid::Empty()};
                      TypeInfoImpl<std::vector<types::Guid>>::Write(w, &list);
                  },
                  "27 01 26 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00",
                  [](auto& r) {
                      std::vector<types::Guid> list;
                      TypeInfoImpl<std::vector<types::Guid>>::Read(r, &list, false);
                      EXPECT_EQ(list, std::vector<types::Guid>{types::Guid::Empty()});
                  }},
        ValueCase{"ByteArray",
                  [](auto& w) {
                      const std::vector<unsigned char> bytes{1, 255};
                      TypeInfoImpl<std::vector<unsigned char>>::Write(w, &bytes);
                  },
                  "04 02 01 FF",
                  [](auto& r) {
                      std::vector<unsigned char> bytes;
                      TypeInfoImpl<std::vector<unsigned char>>::Read(r, &bytes, false);
                      EXPECT_EQ(bytes, (std::vector<unsigned char>{1, 255}));
                  }},
        ValueCase{"StringList",
                  [](auto& w) {
                      const std::vector<std::string> list{"a"};
                      TypeInfoImpl<std::vector<std::string>>::Write(w, &list);
                  },
                  "18 01 18 01 61",
                  [](auto& r) {
                      std::vector<std::string> list;
                      TypeInfoImpl<std::vector<std::string>>::Read(r, &list, false);
                      EXPECT_EQ(list, std::vector<std::string>{"a"});
                  }}),
    [](const auto& info) { return info.param.name; });

// A stream-like device: hands out at most 1000 bytes per Read and does not tell how many it
// still holds, so that a reader cannot size its value from it.
class ByteArrayPieceDevice : public IoDeviceInterface {
public:
    explicit ByteArrayPieceDevice(std::string data) : data_(std::move(data)) {}
    std::size_t Read(void* out, std::size_t count) override {
        // Each call returns the smallest of the request, the bytes left and 1000. It returns 0
        // once the data runs out.
        const std::size_t n = std::min({count, data_.size() - position_, std::size_t{1000}});
        std::memcpy(out, data_.data() + position_, n);
        position_ += n;
        return n;
    }
    std::size_t Write(const void*, std::size_t count) override { return count; }

private:
    std::string data_;
    std::size_t position_ = 0;
};

TEST(TypedValueTest, LargeByteArrayRoundTripsFromBuffersAndStreamsAndAShortStreamFails) {
    // More than the pieces a stream is read in, and not a multiple of them.
    std::vector<unsigned char> bytes(200'003);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // Adding i / 256 changes each 256-byte block, so a piece copied to the wrong offset would
        // not compare equal.
        bytes[i] = static_cast<unsigned char>(i * 7 + i / 256);
    }
    ResizableBuffer buffer;
    {
        AdvancedWriter writer(buffer);
        TypeInfoImpl<std::vector<unsigned char>>::Write(writer, &bytes);
    }
    const std::string wire(reinterpret_cast<const char*>(buffer.GetData()), buffer.GetSize());
    // Descriptor, the count as a 7-bit integer, then the bytes as they are.
    ASSERT_EQ(wire.size(), 1 + 3 + bytes.size());
    EXPECT_EQ(std::memcmp(wire.data() + 4, bytes.data(), bytes.size()), 0);

    {
        buffer.SetPosition(0);
        AdvancedReader reader(buffer);
        // The vector starts with other contents to show that the read replaces them.
        std::vector<unsigned char> read{9, 9, 9};
        TypeInfoImpl<std::vector<unsigned char>>::Read(reader, &read, false);
        EXPECT_EQ(read, bytes);
        EXPECT_EQ(buffer.GetRemaining(), 0u);
    }
    {
        ByteArrayPieceDevice stream(wire);
        AdvancedReader reader(stream);
        std::vector<unsigned char> read{9, 9, 9};
        // The value arrives in 1000-byte pieces, and the last piece holds the 3 leftover bytes.
        TypeInfoImpl<std::vector<unsigned char>>::Read(reader, &read, false);
        EXPECT_EQ(read, bytes);
    }
    {
        // Dropping the final byte makes the read fail with IoDeviceEndError instead of returning a
        // short array.
        ByteArrayPieceDevice cut(wire.substr(0, wire.size() - 1));
        AdvancedReader reader(cut);
        std::vector<unsigned char> read;
        EXPECT_THROW(TypeInfoImpl<std::vector<unsigned char>>::Read(reader, &read, false), IoDeviceEndError);
    }
}

TEST(TypedValueTest, ListElementWithNullFlagIsRefused) {
    // Descriptor null flag either way is fine; an element's null flag is not.
    const auto wire = Hex("19 01 19 00");
    ReadonlyBuffer buffer(wire.data(), wire.size());
    AdvancedReader reader(buffer);
    std::vector<std::string> list;
    try {
        TypeInfoImpl<std::vector<std::string>>::Read(reader, &list, false);
        FAIL() << "accepted";
    } catch (const SerializationError& error) {
        EXPECT_STREQ(error.what(), "An unexpected null flag in the control field has been detected.");
    }
}

TEST(TypedValueTest, ListCountBeyondTheBytesIsRefusedBeforeAllocating) {
    // The count FF FF FF FF 0F decodes to 4294967295 elements, far more than the 3 bytes that
    // follow. The list must stay empty, which shows nothing was read into it.
    const auto wire = Hex("1D FF FF FF FF 0F 5C 04 00");
    ReadonlyBuffer buffer(wire.data(), wire.size());
    AdvancedReader reader(buffer);
    std::vector<google::protobuf::StringValue> list;
    EXPECT_THROW((TypeInfoImpl<std::vector<google::protobuf::StringValue>>::Read(reader, &list, false)),
                 IoDeviceEndError);
    EXPECT_TRUE(list.empty());
}

TEST(TypedValueTest, BooleanReadsAnyNonZeroByteAsTrue) {
    const auto wire = Hex("16 02");
    ReadonlyBuffer buffer(wire.data(), wire.size());
    AdvancedReader reader(buffer);
    bool value = false;
    // The payload byte 02 is not 01, yet it still reads as true.
    ReadValue(reader, value);
    EXPECT_TRUE(value);
}

TEST(InvokerAccessTest, MissingInvokerIsReportedPerSide) {
    ResizableBuffer buffer;
    AdvancedWriter writer(buffer);
    AdvancedReader reader(buffer);
    EXPECT_FALSE(writer.HasInvoker());
    try {
        writer.GetInvoker();
        FAIL();
    } catch (const std::runtime_error& error) {
        // Each side names itself at the start of the message.
        EXPECT_STREQ(error.what(),
                     "AdvancedWriter: Cannot deserialize the object. The required invoker is not available.");
    }
    try {
        reader.GetInvoker();
        FAIL();
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(),
                     "AdvancedReader: Cannot deserialize the object. The required invoker is not available.");
    }
}

}  // namespace
}  // namespace kcx
