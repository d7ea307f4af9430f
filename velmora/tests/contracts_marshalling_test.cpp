// The bytes of every kind of argument and result, and how a malformed argument fails.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>

#include "CommonTypes.pb.h"
#include "communication/contracts/marshalling.h"
#include "kcx/resizable_buffer.h"
#include "support/contract_testing.h"

namespace velmora::communication::contracts {
namespace {

using contracts_testing::Bytes;
using contracts_testing::Encode;
using contracts_testing::Hex;
using contracts_testing::Outcome;
using contracts_testing::ReadAsCall;
using contracts_testing::Same;
using contracts_testing::ToHex;

// Parsed by SampleGuid for the single, optional and list GUID rows, whose expected bytes all reuse
// kGuidWire below.
constexpr const char* kGuidText = "c6da2169-975a-4865-9e10-f4b453fb981b";
// The first three groups swapped, the last eight bytes as in the text.
constexpr const char* kGuidWire = "69 21 DA C6 5A 97 65 48 9E 10 F4 B4 53 FB 98 1B";

// The parse result is dereferenced without a check, so kGuidText must stay a text that TryParse
// accepts.
common::Guid SampleGuid() { return *common::Guid::TryParse(kGuidText); }

// Sets only the value field. The default-constructed message then serves as the counterpart with
// every field at its default in the message, optional and list rows.
proto::common::UUID Message(const std::string& value) {
    proto::common::UUID message;
    message.set_value(value);
    return message;
}

// One row of the kind table. bytes is both what write must produce and what readAndCheck must
// consume in full. name becomes the test's name, so it must be unique and hold only letters,
// digits and underscores.
struct KindCase {
    std::string name;
    Bytes bytes;
    // Empty for rows that only show how a form is read.
    std::function<void(kcx::AdvancedWriter&)> write;
    // Reads one value and checks it against the row's value.
    std::function<void(kcx::AdvancedReader&)> readAndCheck;
};

// Both lambdas capture the value by copy, so the row stays usable after the argument is gone.
// Writing and reading come from the same value, so the row proves the round trip in both
// directions.
template <class T>
KindCase Both(std::string name, T value, const std::string& hex) {
    // Same rather than == compares the read value, so the kinds in the table need no equality
    // operator of their own.
    return {std::move(name), Hex(hex), [value](kcx::AdvancedWriter& writer) { Marshal<T>::Write(writer, value); },
            [value](kcx::AdvancedReader& reader) { EXPECT_TRUE(Same(Marshal<T>::Read(reader), value)); }};
}

// For forms the reader accepts but the writer never emits, such as a true sent with another
// non-zero byte. Clearing write makes the test skip the encoding check and run only the read.
template <class T>
KindCase ReadOnly(std::string name, T value, const std::string& hex) {
    KindCase row = Both(std::move(name), std::move(value), hex);
    row.write = nullptr;
    return row;
}

class KindBytesTest : public ::testing::TestWithParam<KindCase> {};

// Each row runs the encoding check first, when it has a writer, and then the read check.
TEST_P(KindBytesTest, WritesAndReadsTheBytesOfItsKind) {
    const KindCase& row = GetParam();
    if (row.write) {
        // Both sides are compared as hex text, so a mismatch prints readable bytes rather than raw
        // characters.
        EXPECT_EQ(ToHex(Encode(row.write)), ToHex(row.bytes));
    }
    // ReadAsCall reports how many bytes the read took. Requiring all of them catches a reader that
    // stops early and leaves bytes that would be taken for the next argument.
    std::size_t consumed = 0;
    const Outcome outcome = ReadAsCall(row.bytes, row.readAndCheck, &consumed);
    // Code 0 is success. The outcome's message is streamed only to explain a failure.
    EXPECT_EQ(outcome.code, 0) << outcome.message;
    EXPECT_EQ(consumed, row.bytes.size());
}

// Builds the 200 repeated byte texts of the long-string row. A count of zero or less gives an
// empty string.
std::string Repeat(const std::string& text, int count) {
    std::string repeated;
    for (int i = 0; i < count; ++i) {
        repeated += text;
    }
    return repeated;
}

// The last argument names each instantiated test after its row's name.
INSTANTIATE_TEST_SUITE_P(
    Table, KindBytesTest,
    ::testing::Values(
        Both("BoolTrue", true, "16 01"), Both("BoolFalse", false, "16 00"),
        ReadOnly("BoolAnyNonZeroByteIsTrue", true, "16 02"),
        ReadOnly("BoolBitSevenOfTheControlByteIsIgnored", true, "96 01"),
        Both("UInt32LittleEndian", std::uint32_t{0x01020304}, "0C 04 03 02 01"),
        Both("Int64Negative", std::int64_t{-2}, "0E FE FF FF FF FF FF FF FF"),
        Both("UInt64LittleEndian", std::uint64_t{0x0102030405060708}, "10 08 07 06 05 04 03 02 01"),
        Both("UInt64Largest", std::numeric_limits<std::uint64_t>::max(), "10 FF FF FF FF FF FF FF FF"),
        Both("StringUtf8", std::string("h\xC3\xA9llo"), "18 06 68 C3 A9 6C 6C 6F"),
        Both("StringEmpty", std::string(), "18 00"),
        Both("StringLengthInTwo7BitBytes", std::string(200, 'x'), "18 C8 01" + Repeat(" 78", 200)),
        Both("GuidSwapsItsFirstThreeGroups", SampleGuid(), std::string("26 ") + kGuidWire),
        Both("GuidOrNothingPresent", std::optional<common::Guid>(SampleGuid()), std::string("26 ") + kGuidWire),
        Both("GuidOrNothingEmpty", std::optional<common::Guid>(), "27"),
        Both("DateTimeUnixEpoch", common::DateTime(1970, 1, 1, 0, 0, 0, 0, true), "22 0E 00 80 B5 F7 F5 7F 9F 08 2A"),
        Both("DateTimeOneMillisecondLater", common::DateTime(1970, 1, 1, 0, 0, 0, 1, true),
             "22 0E 10 A7 B5 F7 F5 7F 9F 08 2A"),
        ReadOnly("DateTimeDropsTheHalfMillisecond", common::DateTime(1970, 1, 1, 0, 0, 0, 1, true),
                 "22 0E 98 BA B5 F7 F5 7F 9F 08 2A"),
        ReadOnly("DateTimeLatestTickIsTheLastMillisecondOf9999", common::DateTime(9999, 12, 31, 23, 59, 59, 999, true),
                 "22 0E FF 3F 37 F4 75 28 CA 2B 2A"),
        ReadOnly("DateTimeTicksZeroIsYearOne", common::DateTime(1, 1, 1, 0, 0, 0, 0, true),
                 "22 0E 00 00 00 00 00 00 00 00 2A"),
        Both("Message", Message("ab"), "5C 04 04 0A 02 61 62"),
        Both("MessageWithEveryFieldAtItsDefault", proto::common::UUID(), "5C 04 00"),
        Both("MessageOrNothingPresent", std::optional<proto::common::UUID>(Message("ab")), "5C 04 04 0A 02 61 62"),
        Both("MessageOrNothingEmpty", std::optional<proto::common::UUID>(), "5D 04"),
        Both("ListOfMessages", std::vector<proto::common::UUID>{Message("ab"), proto::common::UUID()},
             "5C 1D 02 5C 04 04 0A 02 61 62 5C 04 00"),
        Both("ListOfMessagesEmpty", std::vector<proto::common::UUID>(), "5C 1D 00"),
        ReadOnly("ListOfMessagesDescriptorWithoutNullFlag", std::vector<proto::common::UUID>{Message("ab")},
                 "5C 1C 01 5C 04 04 0A 02 61 62"),
        Both("ListOfGuids", std::vector<common::Guid>{SampleGuid(), common::Guid()},
             std::string("5C 27 02 26 ") + kGuidWire + " 26 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"),
        Both("ListOfGuidsEmpty", std::vector<common::Guid>(), "5C 27 00"),
        Both("ListOfStrings", std::vector<std::string>{"a", ""}, "5C 18 02 18 01 61 18 00"),
        ReadOnly("ListOfStringsDescriptorWithNullFlag", std::vector<std::string>{"a", ""}, "5C 19 02 18 01 61 18 00"),
        Both("ListOfStringsEmpty", std::vector<std::string>(), "5C 18 00"),
        Both("Bytes", std::vector<unsigned char>{0x00, 0xFF, 0x7F}, "5C 04 03 00 FF 7F"),
        Both("BytesEmpty", std::vector<unsigned char>(), "5C 04 00")),
    [](const auto& info) { return info.param.name; });

// A byte array whose bytes are written in place (a file block decoded straight into the
// answer) must come out exactly as the same bytes written whole, however much room was
// asked for, and after what the buffer already holds.
struct InPlaceCase {
    // Becomes the test's name, so it must be unique among the rows.
    std::string name;
    // The room asked for; none at all when empty.
    std::optional<std::size_t> room;
    // The bytes the block delivers. Each row keeps their count no larger than room, since FillRoom
    // copies them into the room.
    Bytes bytes;
};

class InPlaceBytesTest : public ::testing::TestWithParam<InPlaceCase> {};

// Writes the row's bytes into the room, the rest of the room left dirty.
std::size_t FillRoom(const InPlaceCase& row, const ByteRoom& place) {
    // Returns without ever calling place, covering a block that delivers nothing and asks no room.
    if (!row.room) return 0;
    std::uint8_t* at = place(*row.room);
    // Any room byte not covered by the count stays 0xEE, so it would show in the comparison if it
    // leaked into the output.
    std::fill(at, at + *row.room, std::uint8_t{0xEE});
    std::copy(row.bytes.begin(), row.bytes.end(), at);
    return row.bytes.size();
}

// Copies the buffer's whole content, from its start to its current size.
Bytes Contents(const kcx::ResizableBuffer& buffer) {
    return Bytes(buffer.GetData(), buffer.GetData() + buffer.GetSize());
}

TEST_P(InPlaceBytesTest, WritesWhatTheWholeBytesWouldBe) {
    const InPlaceCase& row = GetParam();
    // The expected bytes come from the whole-array Write between two bools. The leading bool
    // checks that earlier content is kept, and the trailing one checks that the next write lands
    // right after the array.
    const Bytes expected = Encode([&](kcx::AdvancedWriter& writer) {
        Marshal<bool>::Write(writer, true);
        Marshal<std::vector<unsigned char>>::Write(writer, row.bytes);
        Marshal<bool>::Write(writer, false);
    });
    kcx::ResizableBuffer buffer;
    kcx::AdvancedWriter writer(buffer);
    Marshal<bool>::Write(writer, true);
    // If the length were sized for the room but not corrected to the count, the array and the
    // trailing bool would come out shifted or padded.
    Marshal<std::vector<unsigned char>>::WriteInPlace(writer,
                                                      [&](const ByteRoom& place) { return FillRoom(row, place); });
    Marshal<bool>::Write(writer, false);
    EXPECT_EQ(ToHex(Contents(buffer)), ToHex(expected));
}

// Byte i is i*7 truncated to eight bits, so neighbouring bytes differ and the pattern repeats
// every 256 bytes.
Bytes Pattern(std::size_t size) {
    Bytes bytes(size);
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(i * 7);
    return bytes;
}

// In LengthShorterThanTheRooms, 200 is at least 128 and takes two 7-bit bytes, while 5 takes one.
// In LengthTwoBytesRoomThree, 20000 is at least 16384 and takes three, while 300 takes two.
// LargeAsTheRoom fills the whole room.
INSTANTIATE_TEST_SUITE_P(Table, InPlaceBytesTest,
                         ::testing::Values(InPlaceCase{"AsMuchAsTheRoom", 3, {0x00, 0xFF, 0x7F}},
                                           InPlaceCase{"LessThanTheRoom", 5, {0x01, 0x02}},
                                           InPlaceCase{"NoneAfterAskingRoom", 1, {}},
                                           InPlaceCase{"NoneWithoutAskingRoom", std::nullopt, {}},
                                           // The length then takes fewer 7-bit bytes than the room's did.
                                           InPlaceCase{"LengthShorterThanTheRooms", 200, Pattern(5)},
                                           InPlaceCase{"LengthTwoBytesRoomThree", 20000, Pattern(300)},
                                           InPlaceCase{"LargeAsTheRoom", 70000, Pattern(70000)}),
                         [](const auto& info) { return info.param.name; });

// A block refused halfway (a malformed body) must leave no half array in the answer.
TEST(InPlaceBytesFailureTest, LeavesOnlyWhatWasThereBefore) {
    // What the buffer must hold after the refused block: only the bool written before it.
    const Bytes before = Encode([](kcx::AdvancedWriter& writer) { Marshal<bool>::Write(writer, true); });
    // Covers both points of failure: a refusal before any room is asked, and one after room is
    // asked and partly written.
    for (const bool askRoom : {true, false}) {
        SCOPED_TRACE(askRoom ? "after asking room" : "before asking room");
        kcx::ResizableBuffer buffer;
        kcx::AdvancedWriter writer(buffer);
        Marshal<bool>::Write(writer, true);
        EXPECT_THROW(Marshal<std::vector<unsigned char>>::WriteInPlace(writer,
                                                                       [&](const ByteRoom& place) -> std::size_t {
                                                                           if (askRoom)
                                                                               std::fill_n(place(4096), 100, 1);
                                                                           throw std::runtime_error("refused");
                                                                       }),
                     std::runtime_error);
        // The exception must propagate unchanged out of WriteInPlace, and the buffer must be back
        // to exactly its earlier content.
        EXPECT_EQ(ToHex(Contents(buffer)), ToHex(before));
        // What is written next follows right after.
        Marshal<bool>::Write(writer, false);
        EXPECT_EQ(ToHex(Contents(buffer)), ToHex(Encode([](kcx::AdvancedWriter& writer) {
                      Marshal<bool>::Write(writer, true);
                      Marshal<bool>::Write(writer, false);
                  })));
    }
}

// Reading an argument of the kind, for the error table.
template <class T>
std::function<void(kcx::AdvancedReader&)> Reads() {
    // The value read is discarded. Only whether and how the read fails matters to the error table.
    return [](kcx::AdvancedReader& reader) { Marshal<T>::Read(reader); };
}

// code is the outcome's code from ReadAsCall. The table expects 4 for control-field and type-code
// mismatches, and -1 for running out of bytes, out-of-range ticks and bad lengths or bodies.
struct ErrorCase {
    std::string name;
    std::function<void(kcx::AdvancedReader&)> read;
    Bytes bytes;
    int code;
    std::string message;
};

class DecodeErrorTest : public ::testing::TestWithParam<ErrorCase> {};

// The message is compared as an exact string, so any change to an error text breaks the matching
// rows.
TEST_P(DecodeErrorTest, FailsWithTheCodeAndTextOfTheFirstMismatch) {
    const ErrorCase& row = GetParam();
    const Outcome outcome = ReadAsCall(row.bytes, row.read);
    EXPECT_EQ(outcome.code, row.code);
    EXPECT_EQ(outcome.message, row.message);
}

// Exact texts shared by several rows below.
const std::string kNullFlag = "An unexpected null flag in the control field has been detected.";
const std::string kExtendedFlag = "An invalid extended flag in the control field has been detected.";
const std::string kEnd = "Unexpected I/O device end";

// Rows cover the order of checks, cut-short input of each kind, list counts beyond the bytes, and
// lengths too large for their type.
INSTANTIATE_TEST_SUITE_P(
    Table, DecodeErrorTest,
    ::testing::Values(
        ErrorCase{"GuidSentAsNull", Reads<common::Guid>(), Hex("27"), 4, kNullFlag},
        ErrorCase{"StringWhereGuidExpected", Reads<common::Guid>(), Hex("18 01 61"), 4,
                  "The expected code type is Guid. The actual one is String."},
        // The type code is checked before the null flag, the null flag before the extended flag.
        ErrorCase{"TypeBeforeNull", Reads<common::Guid>(), Hex("19"), 4,
                  "The expected code type is Guid. The actual one is String."},
        ErrorCase{"NullBeforeExtended", Reads<proto::common::UUID>(), Hex("1D 04"), 4, kNullFlag},
        ErrorCase{"MessageWithoutExtendedFlag", Reads<proto::common::UUID>(), Hex("1C 04 00"), 4, kExtendedFlag},
        ErrorCase{"ExtendedFlagOnAScalar", Reads<std::uint32_t>(), Hex("4C 01 00 00 00"), 4, kExtendedFlag},
        ErrorCase{"UnnamedTypeCode", Reads<bool>(), Hex("30 01"), 4,
                  "The expected code type is Boolean. The actual one is Unknown."},
        ErrorCase{"DateTimeSentAsPlainInteger", Reads<common::DateTime>(), Hex("0E 00 80 B5 F7 F5 7F 9F 08"), 4,
                  "The expected code type is Structure. The actual one is SignedInt64."},
        ErrorCase{"DateTimeWithoutStructureEnd", Reads<common::DateTime>(), Hex("22 0E 00 80 B5 F7 F5 7F 9F 08 18"), 4,
                  "The expected code type is StructureEnd. The actual one is String."},
        ErrorCase{"ListElementSentAsNull", Reads<std::vector<proto::common::UUID>>(), Hex("5C 1D 01 5D 04 00"), 4,
                  kNullFlag},
        ErrorCase{"StringListElementSentAsNull", Reads<std::vector<std::string>>(), Hex("5C 18 01 19 00"), 4,
                  kNullFlag},
        ErrorCase{"ListOfStringsWithAnotherElementType", Reads<std::vector<std::string>>(), Hex("5C 1D 00"), 4,
                  "The expected code type is String. The actual one is Array."},
        // Ticks outside the calendar are refused rather than wrapped into some other year.
        ErrorCase{"DateTimeBeforeYearOne", Reads<common::DateTime>(), Hex("22 0E FF FF FF FF FF FF FF FF 2A"), -1,
                  "The date-time of -1 ticks lies outside the years 1 to 9999."},
        ErrorCase{"DateTimeAfterYear9999", Reads<common::DateTime>(), Hex("22 0E 00 40 37 F4 75 28 CA 2B 2A"), -1,
                  "The date-time of 3155378976000000000 ticks lies outside the years 1 to 9999."},
        ErrorCase{"NoBytesAtAll", Reads<bool>(), Bytes(), -1, kEnd},
        ErrorCase{"IntegerCutShort", Reads<std::uint64_t>(), Hex("10 01 02"), -1, kEnd},
        ErrorCase{"StringCutShort", Reads<std::string>(), Hex("18 05 61"), -1, kEnd},
        ErrorCase{"GuidCutShort", Reads<common::Guid>(), Hex("26 00 01"), -1, kEnd},
        ErrorCase{"DateTimeCutShort", Reads<common::DateTime>(), Hex("22 0E 00 80 B5 F7 F5 7F 9F 08"), -1, kEnd},
        ErrorCase{"ListAnnouncesMoreElementsThanArrive", Reads<std::vector<std::string>>(), Hex("5C 18 03 18 00 18 00"),
                  -1, kEnd},
        ErrorCase{"MessageListAnnouncesMoreElementsThanArrive", Reads<std::vector<proto::common::UUID>>(),
                  Hex("5C 1D 03 5C 04 00 5C 04 00"), -1, kEnd},
        // Refused from the count alone, before room for the elements is made.
        ErrorCase{"ListCountFarBeyondTheBytes", Reads<std::vector<proto::common::UUID>>(), Hex("5C 1D FF FF FF FF 0F"),
                  -1, kEnd},
        ErrorCase{"GuidListCountFarBeyondTheBytes", Reads<std::vector<common::Guid>>(), Hex("5C 27 FF FF FF FF 0F"), -1,
                  kEnd},
        // A message cut short is refused, not parsed into the fields that happen to be there.
        ErrorCase{"MessageEndsBeforeItsLength", Reads<proto::common::UUID>(), Hex("5C 04 05 0A 02 61 62"), -1, kEnd},
        ErrorCase{"MessageThatDoesNotParse", Reads<proto::common::UUID>(), Hex("5C 04 02 FF FF"), -1,
                  "Failed to deserialize the protobuf message."},
        ErrorCase{"LengthLongerThanFive7BitBytes", Reads<std::string>(), Hex("18 FF FF FF FF FF 01"), -1,
                  "The specified 7bit-encoded uint32_t is invalid."},
        ErrorCase{"StringLengthOfTwoToThe31", Reads<std::string>(), Hex("18 80 80 80 80 08"), -1,
                  "The string length cannot be negative."},
        ErrorCase{"MessageLengthOfTwoToThe63", Reads<proto::common::UUID>(), Hex("5C 04 80 80 80 80 80 80 80 80 80 01"),
                  -1, "The protobuf message length cannot be negative."}),
    [](const auto& info) { return info.param.name; });

// The start options of a job start may come as null: they are read as the message with no field set.
TEST(MessageOrEmptyTest, ReadsNullAsTheEmptyMessageAndAPresentOneAsIs) {
    // Starts with a field set, so the null case proves the read replaces the old value rather than
    // leaving it.
    proto::common::UUID read = Message("left over");
    EXPECT_EQ(ReadAsCall(Hex("5D 04"),
                         [&](kcx::AdvancedReader& reader) { read = MessageOrEmpty<proto::common::UUID>::Read(reader); })
                  .code,
              0);
    // A byte size of zero means no field is set.
    EXPECT_EQ(read.ByteSizeLong(), 0u);
    EXPECT_EQ(ReadAsCall(Hex("5C 04 04 0A 02 61 62"),
                         [&](kcx::AdvancedReader& reader) { read = MessageOrEmpty<proto::common::UUID>::Read(reader); })
                  .code,
              0);
    // A present message is read with its fields as sent.
    EXPECT_EQ(read.value(), "ab");
    // Only the null flag is forgiven.
    const Outcome wrongType =
        ReadAsCall(Hex("27"), [](kcx::AdvancedReader& reader) { MessageOrEmpty<proto::common::UUID>::Read(reader); });
    // A wrong type code still fails with the control-field code, like a plain message read.
    EXPECT_EQ(wrongType.code, 4);
}

}  // namespace
}  // namespace velmora::communication::contracts
