/*
 * Tests the conversions between the common GUID, date-time and time-span types and their protobuf
 * forms: a UUID message holding text, Timestamp and Duration. The fixture empties the shared log
 * recorder first, so each test's final Take holds only the records written by its own conversion.
 * For GUID parsing, that list of records is part of each table row. Parameterised rows carry a
 * name used as the gtest case name, the input, and either the expected result or the expected
 * exception text. The cases fix the edges: braces around GUID text, the year 1 to 9999 timestamp
 * range, milliseconds as the only sub-second precision, and 32-bit seconds in durations.
 */
#include "project_common/types.h"

#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "log_capture.h"

namespace project_common {
namespace {

using testing::LogRecorder;
using testing::Record;

// The bare lower-case form; it serves both as input and as the expected output after any braces
// are removed.
constexpr const char* kText = "c6da2169-975a-4865-9e10-f4b453fb981b";
constexpr int kError = common::log_level::kError;

// The record text starts with category and function, matching the form the recording sink stores.
std::string FromUuidRecord(const std::string& message) {
    return "ProjectCommonTypes.ConvertMAGuidFrom<proto::common::UUID>: " + message;
}

// Wraps raw text in a UUID message so rows can feed the conversion any string.
proto::common::UUID Uuid(const std::string& text) {
    proto::common::UUID uuid;
    uuid.set_value(text);
    return uuid;
}

class ProjectCommonTypesTest : public ::testing::Test {
protected:
    // Clears records from earlier tests so each comparison with Take sees only this test's output.
    void SetUp() override { LogRecorder::Instance().Take(); }
};

TEST_F(ProjectCommonTypesTest, GuidToUuidIsTheLowerCaseTextWithoutBraces) {
    EXPECT_EQ(ConvertMAGuidTo<proto::common::UUID>(common::Guid()).value(), "00000000-0000-0000-0000-000000000000");
    // Braced upper-case input comes out as bare lower-case text, which ConvertMAGuidFrom reads
    // back without writing a record.
    const auto guid = common::Guid::TryParse("{C6DA2169-975A-4865-9E10-F4B453FB981B}");
    ASSERT_TRUE(guid);
    EXPECT_EQ(ConvertMAGuidTo<proto::common::UUID>(*guid).value(), kText);
}

// One GUID-parsing row: name, input text, either the expected GUID text or the text named in the
// exception, and the error records expected in order.
struct UuidCase {
    const char* name;
    std::string text;
    // Empty: the conversion throws "Failed to detect GUID in “{thrownText}”.".
    std::optional<std::string> guid;
    // The input after braces are cut, since the exception names the cleaned text rather than the
    // original.
    std::string thrownText;
    std::vector<Record> records;
};

class GuidFromUuidTest : public ProjectCommonTypesTest, public ::testing::WithParamInterface<UuidCase> {};

// Records are checked after a throw as well, showing that brace errors are logged before parsing
// fails.
TEST_P(GuidFromUuidTest, ParsesAfterCuttingBracesAndLogsEachBrace) {
    const UuidCase& row = GetParam();
    if (row.guid) {
        EXPECT_EQ(common::ConvertMAGuidFrom<proto::common::UUID>(Uuid(row.text)).ToString(), *row.guid);
    } else {
        try {
            common::ConvertMAGuidFrom<proto::common::UUID>(Uuid(row.text));
            ADD_FAILURE() << "no exception";
        } catch (const std::runtime_error& error) {
            // The message uses typographic quotes, so the comparison needs those exact characters.
            EXPECT_EQ(std::string(error.what()), "Failed to detect GUID in “" + row.thrownText + "”.");
        }
    }
    EXPECT_EQ(LogRecorder::Instance().Take(), row.records);
}

// A namespace-scope string, built once, for rows that need the braced input.
const std::string kBraced = std::string("{") + kText + "}";

// Each leading '{' check removes every '{' in the text. That is why the second record for a braced
// input shows the text with only '}' left, and why "{{x}}" loses all four braces. "{}" becomes
// empty and the exception names that empty text. An inner brace alone triggers neither check, so
// parsing sees it and fails.
INSTANTIATE_TEST_SUITE_P(
    Table, GuidFromUuidTest,
    ::testing::Values(
        UuidCase{"Bare", kText, kText, "", {}},
        UuidCase{"UpperCaseWithoutRecord", "C6DA2169-975A-4865-9E10-F4B453FB981B", kText, "", {}},
        UuidCase{"WithoutDashes", "c6da2169975a48659e10f4b453fb981b", kText, "", {}},
        UuidCase{"BracedGivesTwoErrors",
                 kBraced,
                 kText,
                 "",
                 {{kError, FromUuidRecord("Guid string '" + kBraced + "' should not start with {")},
                  {kError, FromUuidRecord("Guid string '" + std::string(kText) + "}' should not end with }")}}},
        UuidCase{"OnlyTrailingBrace",
                 std::string(kText) + "}",
                 kText,
                 "",
                 {{kError, FromUuidRecord("Guid string '" + std::string(kText) + "}' should not end with }")}}},
        UuidCase{"EveryBraceIsRemoved",
                 std::string("{{") + kText + "}}",
                 kText,
                 "",
                 {{kError, FromUuidRecord("Guid string '{{" + std::string(kText) + "}}' should not start with {")},
                  {kError, FromUuidRecord("Guid string '" + std::string(kText) + "}}' should not end with }")}}},
        // A brace that neither opens nor closes the text is no brace form: nothing is cut.
        UuidCase{"InnerBraceFails",
                 "c6da2169-{975a-4865-9e10-f4b453fb981b",
                 std::nullopt,
                 "c6da2169-{975a-4865-9e10-f4b453fb981b",
                 {}},
        UuidCase{"EmptyFails", "", std::nullopt, "", {}},
        UuidCase{"OnlyBracesFailWithTheCleanedText",
                 "{}",
                 std::nullopt,
                 "",
                 {{kError, FromUuidRecord("Guid string '{}' should not start with {")},
                  {kError, FromUuidRecord("Guid string '}' should not end with }")}}},
        UuidCase{"NotAGuid", "not-a-guid", std::nullopt, "not-a-guid", {}}),
    [](const auto& info) { return std::string(info.param.name); });

// One Timestamp row: the date-time input and the expected seconds and nanos.
struct TimestampCase {
    const char* name;
    common::DateTime dateTime;
    int64_t seconds;
    int32_t nanos;
};

class TimestampToTest : public ProjectCommonTypesTest, public ::testing::WithParamInterface<TimestampCase> {};

// In-range milliseconds never produce the wrong-ms warning.
TEST_P(TimestampToTest, SecondsAreBoundedAndNanosComeFromTheMilliseconds) {
    const auto timestamp = ConvertMADateTimeTo<google::protobuf::Timestamp>(GetParam().dateTime);
    EXPECT_EQ(timestamp.seconds(), GetParam().seconds);
    EXPECT_EQ(timestamp.nanos(), GetParam().nanos);
    EXPECT_TRUE(LogRecorder::Instance().Take().empty());
}

// Year 0 is clamped to the earliest second while its 7 ms is kept as 7,000,000 nanos. A date-time
// without the UTC flag is read field by field: 2000-01-01 00:00:01 gives 946,684,801.
INSTANTIATE_TEST_SUITE_P(
    Table, TimestampToTest,
    ::testing::Values(
        TimestampCase{"Epoch250ms", common::DateTime(1970, 1, 1, 0, 0, 0, 250, true), 0, 250'000'000},
        // Half a second before the epoch: second -1 and half a second, not second 0.
        TimestampCase{"BeforeEpoch", common::DateTime(1969, 12, 31, 23, 59, 59, 500, true), -1, 500'000'000},
        TimestampCase{"EarliestSecond", common::DateTime(1, 1, 1, 0, 0, 0, 0, true), -62'135'596'800, 0},
        TimestampCase{"LatestMillisecond", common::DateTime(9999, 12, 31, 23, 59, 59, 999, true), 253'402'300'799,
                      999'000'000},
        // Year 0 lies before the range of the protobuf timestamp.
        TimestampCase{"YearZeroIsRaisedToTheEarliest", common::DateTime(0, 6, 1, 12, 0, 0, 7, true), -62'135'596'800,
                      7'000'000},
        // The stored fields count, the UTC flag does not.
        TimestampCase{"LocalFieldsReadAsUtc", common::DateTime(2000, 1, 1, 0, 0, 1, 0, false), 946'684'801, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// Nanos are divided by a million and truncated: 999,999 ns gives 0 ms, and 999,999,999 ns gives
// 999 ms. Each result carries the UTC flag.
TEST_F(ProjectCommonTypesTest, TimestampFromDropsWhatIsBelowAMillisecond) {
    struct Row {
        int64_t seconds;
        int32_t nanos;
        int year, month, day, hour, minute, second, millisecond;
    };
    const Row rows[] = {
        {10, 999'999, 1970, 1, 1, 0, 0, 10, 0},
        {0, 250'000'000, 1970, 1, 1, 0, 0, 0, 250},
        {-62'135'596'800, 0, 1, 1, 1, 0, 0, 0, 0},
        {253'402'300'799, 999'999'999, 9999, 12, 31, 23, 59, 59, 999},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.seconds);
        google::protobuf::Timestamp timestamp;
        timestamp.set_seconds(row.seconds);
        timestamp.set_nanos(row.nanos);
        const auto dateTime = ConvertMADateTimeFrom<google::protobuf::Timestamp>(timestamp);
        EXPECT_TRUE(dateTime.IsUtc());
        EXPECT_EQ(dateTime, common::DateTime(row.year, row.month, row.day, row.hour, row.minute, row.second,
                                             row.millisecond, true));
    }
}

// One second beyond either end, and both int64 extremes, throw the same message instead of
// reaching the date-time arithmetic.
TEST_F(ProjectCommonTypesTest, TimestampFromRefusesSecondsOutsideTheTimestampRange) {
    for (int64_t seconds : {int64_t{-62'135'596'801}, int64_t{253'402'300'800}, std::numeric_limits<int64_t>::max(),
                            std::numeric_limits<int64_t>::min()}) {
        google::protobuf::Timestamp timestamp;
        timestamp.set_seconds(seconds);
        try {
            ConvertMADateTimeFrom<google::protobuf::Timestamp>(timestamp);
            ADD_FAILURE() << "no exception for " << seconds;
        } catch (const std::runtime_error& error) {
            EXPECT_STREQ(error.what(), "Failed to convert the incoming data to the DateTime format.");
        }
    }
}

// Both parts carry the sign: -1.5 s becomes -1 second and -500,000,000 nanos. 1,234 µs keeps only
// its whole millisecond, giving 1,000,000 nanos.
TEST_F(ProjectCommonTypesTest, DurationToKeepsTheSignInBothPartsAndCutsSecondsTo32Bits) {
    struct Row {
        int64_t microseconds;
        int64_t seconds;
        int32_t nanos;
    };
    const Row rows[] = {
        {0, 0, 0},
        {1'500'000, 1, 500'000'000},
        {-1'500'000, -1, -500'000'000},
        {1'234, 0, 1'000'000},  // microseconds below a millisecond are dropped
        {2'147'483'647'000'000, 2'147'483'647, 0},
        {2'147'483'648'000'000, -2'147'483'648, 0},  // cut to 32 bits
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.microseconds);
        const auto duration =
            ConvertMATimeSpanTo<google::protobuf::Duration>(common::TimeSpan::FromMicroseconds(row.microseconds));
        EXPECT_EQ(duration.seconds(), row.seconds);
        EXPECT_EQ(duration.nanos(), row.nanos);
    }
}

// Seconds outside int32 throw before any TimeSpan is built. 999,999,999 nanos becomes 999 ms,
// giving 1,999,000 µs. A full 1,000,000,000 nanos is 1,000 ms, which TimeSpan itself rejects.
TEST_F(ProjectCommonTypesTest, DurationFromRefusesSecondsBeyond32BitsAndMillisecondsBeyondOneSecond) {
    struct Row {
        int64_t seconds;
        int32_t nanos;
        std::optional<int64_t> microseconds;  // empty: throws
        const char* error;
    };
    // The text the converter's own range check throws.
    const char* kTooLarge = "Internal error. Parameter \"seconds\" contains value more than supported.";
    const Row rows[] = {
        {2'147'483'647, 0, 2'147'483'647'000'000, nullptr},
        {-2'147'483'648, 0, -2'147'483'648'000'000, nullptr},
        {1, 999'999'999, 1'999'000, nullptr},
        {-1, -500'000'000, -1'500'000, nullptr},
        {2'147'483'648, 0, std::nullopt, kTooLarge},
        {-2'147'483'649, 0, std::nullopt, kTooLarge},
        {0, 1'000'000'000, std::nullopt, nullptr},  // the time span's own check
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.seconds);
        google::protobuf::Duration duration;
        duration.set_seconds(row.seconds);
        duration.set_nanos(row.nanos);
        if (row.microseconds) {
            EXPECT_EQ(ConvertMATimeSpanFrom<google::protobuf::Duration>(duration).TotalMicroseconds(),
                      *row.microseconds);
            continue;
        }
        try {
            ConvertMATimeSpanFrom<google::protobuf::Duration>(duration);
            ADD_FAILURE() << "no exception";
        } catch (const std::runtime_error& error) {
            // A null error marks the TimeSpan's check, whose full message is matched only by the
            // substring it must contain.
            if (row.error != nullptr) {
                EXPECT_STREQ(error.what(), row.error);
            } else {
                EXPECT_NE(std::string(error.what()).find("Bad milliseconds value: 1000"), std::string::npos)
                    << error.what();
            }
        }
    }
}

}  // namespace
}  // namespace project_common
