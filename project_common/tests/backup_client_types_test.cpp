/*
 * Tests the conversions between the common GUID, date-time and time-span types and the backup
 * agent's client types. Those client types are a UUID class, Unix seconds held in a long int,
 * minute durations and an hours-and-minutes schedule time. Each fixture empties the shared log
 * recorder in SetUp, so the Take at the end of a test sees only the records written by that test's
 * own conversions. Several tests compare that list with the exact error or warning text. Table
 * cases run as gtest value parameters, and the expected numbers pin down how the conversions
 * round, clamp and cut to 32 bits.
 */
#include "project_common/backup_client_types.h"

#include <gtest/gtest.h>

#include <chrono>
#include <limits>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "log_capture.h"

namespace project_common {
namespace {

using testing::LogRecorder;
using testing::Record;

class BackupClientTypesTest : public ::testing::Test {
protected:
    // Drops records left by earlier tests or by the environment's setup. Without this, the final
    // Take of a test would also see output it did not write.
    void SetUp() override { LogRecorder::Instance().Take(); }
};

TEST_F(BackupClientTypesTest, GuidsCrossToTheRestIdentifierAndBack) {
    // An ordinary value and the two extreme bit patterns; for each one, IsEmpty must agree between
    // the two types.
    for (const char* text : {"c6da2169-975a-4865-9e10-f4b453fb981b", "00000000-0000-0000-0000-000000000000",
                             "ffffffff-ffff-ffff-ffff-ffffffffffff"}) {
        SCOPED_TRACE(text);
        const auto guid = common::Guid::TryParse(text);
        ASSERT_TRUE(guid);
        const auto uuid = ConvertMAGuidTo<agentclientlib::CUuid>(*guid);
        // The text must come back exactly as given, lower case and with the same dash positions,
        // so the round trip keeps the form and not only the value.
        EXPECT_EQ(uuid.ToStrNoBraces(), text);
        EXPECT_EQ(uuid.IsEmpty(), guid->IsEmpty());
        EXPECT_EQ(common::ConvertMAGuidFrom<agentclientlib::CUuid>(uuid), *guid);
    }
    // A braced, upper-case CUuid still converts to the bare lower-case GUID text, so the result
    // does not depend on how the UUID was written.
    EXPECT_EQ(common::ConvertMAGuidFrom<agentclientlib::CUuid>(
                  agentclientlib::CUuid(std::string("{C6DA2169-975A-4865-9E10-F4B453FB981B}")))
                  .ToString(),
              "c6da2169-975a-4865-9e10-f4b453fb981b");
    // None of the GUID conversions writes a record, not even for the braced input.
    EXPECT_TRUE(LogRecorder::Instance().Take().empty());
}

TEST_F(BackupClientTypesTest, UnixSecondsAreUtcWholeSeconds) {
    // Zero seconds is the epoch, and the result carries the UTC flag.
    const auto epoch = ConvertMADateTimeFrom<long int>(0L);
    EXPECT_TRUE(epoch.IsUtc());
    EXPECT_EQ(epoch, common::DateTime(1970, 1, 1, 0, 0, 0, 0, true));
    // Negative counts go back before 1970 rather than failing. 4,102,444,800 seconds is 47,482
    // days, which is 2100-01-01.
    EXPECT_EQ(ConvertMADateTimeFrom<long int>(-1L), common::DateTime(1969, 12, 31, 23, 59, 59, 0, true));
    EXPECT_EQ(ConvertMADateTimeFrom<long int>(4'102'444'800L), common::DateTime(2100, 1, 1, 0, 0, 0, 0, true));

    // The 999 milliseconds are dropped rather than rounded up, so the result is still
    // 4,102,444,800.
    EXPECT_EQ(ConvertMADateTimeTo<long int>(common::DateTime(2100, 1, 1, 0, 0, 0, 999, true)), 4'102'444'800L);
    EXPECT_EQ(ConvertMADateTimeTo<long int>(common::DateTime(1969, 12, 31, 23, 59, 59, 0, true)), -1L);
}

// Any 64-bit count from the backup agent stays on its side of the epoch: beyond years 1 to 9999
// it is the nearer end of that range, never a wrapped-around time.
TEST_F(BackupClientTypesTest, UnixSecondsBeyondTheDateRangeTakeItsNearerEnd) {
    // The two ends of the supported range, 0001-01-01 and 9999-12-31T23:59:59, both map exactly.
    const common::DateTime first(1, 1, 1, 0, 0, 0, 0, true);
    const common::DateTime last(9999, 12, 31, 23, 59, 59, 0, true);
    EXPECT_EQ(ConvertMADateTimeFrom<long int>(-62'135'596'800L), first);
    EXPECT_EQ(ConvertMADateTimeFrom<long int>(253'402'300'799L), last);
    // One second before the range, a value near where a count of microseconds would leave 64 bits,
    // and the long int minimum all give the first date, with no log record.
    for (const long int seconds : {-62'135'596'801L, -9'223'372'036'854L, std::numeric_limits<long int>::min()}) {
        EXPECT_EQ(ConvertMADateTimeFrom<long int>(seconds), first) << seconds;
    }
    // The same holds on the late side: one second past the range, up to the long int maximum, all
    // give the last date.
    for (const long int seconds : {253'402'300'800L, 9'223'372'036'855L, std::numeric_limits<long int>::max()}) {
        EXPECT_EQ(ConvertMADateTimeFrom<long int>(seconds), last) << seconds;
    }
    EXPECT_TRUE(LogRecorder::Instance().Take().empty());
}

// One row: the input seconds, the span length expected in seconds, and whether an error record is
// expected.
struct SecondsCase {
    long int seconds;
    int64_t spanSeconds;
    bool logged;
};

// Derives from the fixture so its SetUp still clears the recorder before each row.
class SpanFromSecondsTest : public BackupClientTypesTest, public ::testing::WithParamInterface<SecondsCase> {};

TEST_P(SpanFromSecondsTest, ValuesBeyond32BitsAreLoggedAndCut) {
    const SecondsCase& row = GetParam();
    // The expected span is built from microseconds; even 2^31 seconds times a million fits in 64
    // bits.
    EXPECT_EQ(ConvertMATimeSpanFrom<long int>(row.seconds),
              common::TimeSpan::FromMicroseconds(row.spanSeconds * 1'000'000));
    std::vector<Record> expected;
    // The record repeats the original, uncut input; the conversion still returns the cut value and
    // does not throw.
    if (row.logged) {
        expected.push_back({common::log_level::kError,
                            "BackupClientTypes.ConvertMATimeSpanFrom<long int>: Wrong unix time "
                            "seconds value: " +
                                std::to_string(row.seconds)});
    }
    EXPECT_EQ(LogRecorder::Instance().Take(), expected);
}

// Cases on each side of the 32-bit limits. 2,147,483,648 (2^31) wraps to -2,147,483,648,
// 4,294,967,296 (2^32) wraps to 0, and -2,147,483,649 wraps to 2,147,483,647. Only these three
// log.
INSTANTIATE_TEST_SUITE_P(Table, SpanFromSecondsTest,
                         ::testing::Values(SecondsCase{0, 0, false}, SecondsCase{90, 90, false},
                                           SecondsCase{2'147'483'647, 2'147'483'647, false},
                                           SecondsCase{-2'147'483'648, -2'147'483'648, false},
                                           SecondsCase{2'147'483'648, -2'147'483'648, true},
                                           SecondsCase{4'294'967'296, 0, true},
                                           SecondsCase{-2'147'483'649, 2'147'483'647, true}));

TEST_F(BackupClientTypesTest, SpanToSecondsTruncatesTowardZeroAndCutsTo32Bits) {
    // Truncation is toward zero, not flooring: 1.9 s gives 1, -1.9 s gives -1, and 999,999 µs
    // gives 0. 2^31 whole seconds wraps to -2^31.
    const std::pair<int64_t, long int> rows[] = {
        {1'900'000, 1},
        {-1'900'000, -1},
        {999'999, 0},
        {2'147'483'648'000'000, -2'147'483'648},
    };
    for (const auto& [microseconds, seconds] : rows) {
        EXPECT_EQ(ConvertMATimeSpanTo<long int>(common::TimeSpan::FromMicroseconds(microseconds)), seconds)
            << microseconds;
    }
}

// Unlike long int seconds, a minute count outside 32 bits throws instead of being logged and cut.
TEST_F(BackupClientTypesTest, MinutesBeyond32BitsThrow) {
    using Minutes = std::chrono::duration<long int, std::ratio<60>>;
    // 90 minutes is 1 hour 30 minutes. Both int32 bounds themselves are accepted unchanged.
    EXPECT_EQ(ConvertMATimeSpanFrom<Minutes>(Minutes(90)), common::TimeSpan(0, 1, 30, 0, 0));
    EXPECT_EQ(ConvertMATimeSpanFrom<Minutes>(Minutes(-2'147'483'648)).TotalMinutes(), -2'147'483'648);
    EXPECT_EQ(ConvertMATimeSpanFrom<Minutes>(Minutes(2'147'483'647)).TotalMinutes(), 2'147'483'647);
    for (long int count : {2'147'483'648L, -2'147'483'649L}) {
        try {
            ConvertMATimeSpanFrom<Minutes>(Minutes(count));
            // Reached only when the call returns normally; the catch handles the expected path.
            ADD_FAILURE() << "no exception for " << count;
        } catch (const std::runtime_error& error) {
            EXPECT_STREQ(error.what(), "Internal error. Parameter \"minutes\" contains value more than supported.");
        }
    }
}

// One schedule-time row: the span's whole minutes, the expected hours and minutes fields, and
// whether a warning is expected.
struct ScheduleTimeCase {
    const char* name;
    int64_t minutes;  // the span
    int hours;
    int minutesInHour;
    bool warned;

    // Prints only the name, so gtest failure messages show the case name and not raw fields.
    friend void PrintTo(const ScheduleTimeCase& row, std::ostream* out) { *out << row.name; }
};

class SpanToScheduleTimeTest : public BackupClientTypesTest, public ::testing::WithParamInterface<ScheduleTimeCase> {};

// Hours count whole days in, kept in 8 bits; two whole days or more are only a warning.
TEST_P(SpanToScheduleTimeTest, HoursKeepTheDaysModulo256) {
    const ScheduleTimeCase& row = GetParam();
    // Adding 59.999999 seconds shows that seconds and below are dropped, never rounded into the
    // next minute. For example, 390 minutes plus that becomes 6:30.
    const auto span = common::TimeSpan::FromMicroseconds(row.minutes * 60'000'000 + 59'999'999);  // seconds dropped
    const auto time = ConvertMATimeSpanTo<agentclientlib::SScheduleTimeInfo>(span);
    // The hours field holds total hours modulo 256. 300 hours gives 44, and 256 hours gives 0.
    EXPECT_EQ(time.hours, row.hours);
    EXPECT_EQ(time.minutes, row.minutesInHour);
    std::vector<Record> expected;
    // The warning starts at two whole days (2,880 minutes); 2,879 minutes (47:59) passes silently.
    // The text uses the span's ToString, seconds included.
    if (row.warned) {
        expected.push_back({common::log_level::kWarning,
                            "BackupClientTypes.ConvertMATimeSpanTo<agentclientlib::SScheduleTimeInfo>: Time " +
                                span.ToString() + " is longer than a day"});
    }
    EXPECT_EQ(LogRecorder::Instance().Take(), expected);
}

INSTANTIATE_TEST_SUITE_P(Table, SpanToScheduleTimeTest,
                         ::testing::Values(ScheduleTimeCase{"Midnight", 0, 0, 0, false},
                                           ScheduleTimeCase{"HalfPastSix", 390, 6, 30, false},
                                           ScheduleTimeCase{"LastMinuteOfTheDay", 1439, 23, 59, false},
                                           ScheduleTimeCase{"ThirtyHours", 1800, 30, 0, false},
                                           ScheduleTimeCase{"OneDay23h59", 2879, 47, 59, false},
                                           ScheduleTimeCase{"TwoDays", 2880, 48, 0, true},
                                           ScheduleTimeCase{"FortyNineHours", 2940, 49, 0, true},
                                           ScheduleTimeCase{"Hour255", 255 * 60 + 59, 255, 59, true},
                                           ScheduleTimeCase{"Hour256WrapsToZero", 256 * 60 + 7, 0, 7, true},
                                           ScheduleTimeCase{"Hour300", 300 * 60, 44, 0, true}),
                         [](const ::testing::TestParamInfo<ScheduleTimeCase>& info) {
                             return std::string(info.param.name);
                         });

// Any negative span, even -1 µs, throws instead of being wrapped. The message quotes the span's
// ToString.
TEST_F(BackupClientTypesTest, ANegativeSpanIsNoScheduleTime) {
    for (int64_t microseconds : {-1LL, -5'400'000'000LL}) {
        try {
            ConvertMATimeSpanTo<agentclientlib::SScheduleTimeInfo>(common::TimeSpan::FromMicroseconds(microseconds));
            ADD_FAILURE() << "no exception for " << microseconds;
        } catch (const std::runtime_error& error) {
            EXPECT_EQ(std::string(error.what()),
                      "Time " + common::TimeSpan::FromMicroseconds(microseconds).ToString() + " is negative");
        }
    }
}

// The reverse direction adds hours and minutes as plain counts. Hours 25 becomes 1 day 1 hour, and
// minutes above 59 are kept: 255:255 is 10 days 15 hours plus 255 minutes.
TEST_F(BackupClientTypesTest, ScheduleTimeHoursOf24OrMoreAreWholeDays) {
    const struct {
        int hours, minutes;
        common::TimeSpan span;
    } rows[] = {
        {0, 0, common::TimeSpan()},
        {6, 30, common::TimeSpan(0, 6, 30, 0, 0)},
        {25, 5, common::TimeSpan(1, 1, 5, 0, 0)},
        {255, 255, common::TimeSpan(10, 15, 255, 0, 0)},
    };
    for (const auto& row : rows) {
        agentclientlib::SScheduleTimeInfo time;
        time.hours = static_cast<uint8_t>(row.hours);
        time.minutes = static_cast<uint8_t>(row.minutes);
        EXPECT_EQ(ConvertMATimeSpanFrom<agentclientlib::SScheduleTimeInfo>(time), row.span)
            << row.hours << ":" << row.minutes;
    }
    // Every time of day survives the way there and back.
    for (int hours = 0; hours < 24; ++hours) {
        for (int minutes = 0; minutes < 60; ++minutes) {
            agentclientlib::SScheduleTimeInfo time;
            time.hours = static_cast<uint8_t>(hours);
            time.minutes = static_cast<uint8_t>(minutes);
            const auto back = ConvertMATimeSpanTo<agentclientlib::SScheduleTimeInfo>(
                ConvertMATimeSpanFrom<agentclientlib::SScheduleTimeInfo>(time));
            ASSERT_EQ(std::pair(back.hours, back.minutes), std::pair(time.hours, time.minutes));
        }
    }
    // Hours below 24 never produce the more-than-a-day warning.
    EXPECT_TRUE(LogRecorder::Instance().Take().empty());
}

}  // namespace
}  // namespace project_common
