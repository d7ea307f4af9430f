/*
 * Checks the DateTime type under a fixed zone: printing as ISO 8601 with six fraction digits,
 * refusing invalid calendar fields, field accessors, conversion between UTC and local values,
 * parsing its own text form, arithmetic with TimeSpan and the current-time factories. The fixture
 * replaces the TZ variable with an inline central-European rule before each test and puts back the
 * previous value, or removes it, afterwards. It calls tzset both times so that the C library's
 * cached zone follows the variable. Every expectation about a local hour or offset relies on that
 * rule: UTC+1 in winter and UTC+2 in summer.
 */
#include "common/types/date_time.h"

#include <stdlib.h>
#include <time.h>

#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

namespace {

using common::types::DateTime;
using common::types::TimeSpan;

// Central European time with its daylight-saving rule, given inline so that the tests do not
// depend on the machine's zone or on installed zone files.
class DateTimeTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The pointer from getenv may be overwritten by the setenv below, so its text is copied
        // into savedZone_ before TZ is replaced.
        const char* current = ::getenv("TZ");
        // This flag separates an unset TZ from a set one, so TearDown can unset the variable
        // rather than leave behind a value it never had.
        hadZone_ = current != nullptr;
        if (hadZone_) {
            savedZone_ = current;
        }
        ::setenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3", 1);
        ::tzset();
    }
    // Without the second tzset the process would keep the central-European rule cached for later
    // tests, even after TZ is restored.
    void TearDown() override {
        if (hadZone_) {
            ::setenv("TZ", savedZone_.c_str(), 1);
        } else {
            ::unsetenv("TZ");
        }
        ::tzset();
    }

private:
    bool hadZone_ = false;
    std::string savedZone_;
};

// The second constructor argument is milliseconds, printed as six digits: 123 becomes .123000.
// Worked example: 1688212800 is noon UTC on 2023-07-01 (the SummerUtc row), and the July summer
// rule adds two hours, giving 14:00 with +02:00. Epoch zero in January gets one hour, giving 01:00
// with +01:00.
TEST_F(DateTimeTest, PrintsIso8601WithSixFractionDigits) {
    const struct {
        const char* name;
        DateTime value;
        const char* text;
    } cases[] = {
        {"EpochUtc", DateTime(0, 123, true), "1970-01-01T00:00:00.123000Z"},
        {"EpochLocalWinter", DateTime(0, 123, false), "1970-01-01T01:00:00.123000+01:00"},
        {"SummerUtc", DateTime(1688212800, true), "2023-07-01T12:00:00.000000Z"},
        {"SummerLocal", DateTime(1688212800, false), "2023-07-01T14:00:00.000000+02:00"},
        {"FieldsUtc", DateTime(2024, 2, 29, 23, 59, 58, 7, true), "2024-02-29T23:59:58.007000Z"},
        {"FieldsLocal", DateTime(2024, 1, 15, 8, 30, 0, 0, false), "2024-01-15T08:30:00.000000+01:00"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.value.ToString(), c.text) << c.name;
    }
}

// Each row breaks exactly one field: 29 February in a non-leap year, month 13 or 0, 31 April, hour
// 24, minute 60, second 61, millisecond 1000, and years 10000 and -1. A row that does not throw is
// recorded with ADD_FAILURE without stopping the loop, and each refusal must carry the same fixed
// message.
TEST_F(DateTimeTest, InvalidFieldsAreRefused) {
    const struct {
        int year, month, day, hour, minute, second, millisecond;
    } invalid[] = {
        {2023, 2, 29, 0, 0, 0, 0}, {2023, 13, 1, 0, 0, 0, 0}, {2023, 0, 1, 0, 0, 0, 0},  {2023, 4, 31, 0, 0, 0, 0},
        {2023, 1, 1, 24, 0, 0, 0}, {2023, 1, 1, 0, 60, 0, 0}, {2023, 1, 1, 0, 0, 61, 0}, {2023, 1, 1, 0, 0, 0, 1000},
        {10000, 1, 1, 0, 0, 0, 0}, {-1, 1, 1, 0, 0, 0, 0},
    };
    for (const auto& f : invalid) {
        try {
            DateTime(f.year, f.month, f.day, f.hour, f.minute, f.second, f.millisecond, true);
            ADD_FAILURE() << "accepted " << f.year << "-" << f.month << "-" << f.day << " " << f.hour << ":" << f.minute
                          << ":" << f.second << "." << f.millisecond;
        } catch (const std::runtime_error& error) {
            EXPECT_STREQ(error.what(), "Failed to convert the incoming data to the DateTime format.");
        }
    }
    // Second 60 passes while 61 is refused, so a leap second is allowed. The date is also a leap
    // day.
    EXPECT_NO_THROW(DateTime(2024, 2, 29, 23, 59, 60, 999, true));
}

TEST_F(DateTimeTest, FieldAccessorsAndUnixSeconds) {
    const DateTime value(2023, 7, 1, 12, 34, 56, 789, true);
    EXPECT_EQ(value.Year(), 2023);
    EXPECT_EQ(value.Month(), 7);
    EXPECT_EQ(value.Day(), 1);
    EXPECT_EQ(value.Hour(), 12);
    EXPECT_EQ(value.Minute(), 34);
    EXPECT_EQ(value.Second(), 56);
    EXPECT_EQ(value.Millisecond(), 789);
    // Traced: noon UTC on this date is 1688212800; adding 34 minutes and 56 seconds (2096 s) gives
    // 1688214896. The 789 ms do not appear in whole seconds.
    EXPECT_EQ(value.ToUnixSeconds(), 1688214896);
    EXPECT_TRUE(value.IsUtc());
    // Truncated toward zero before the epoch.
    EXPECT_EQ(DateTime(-2, 500, true).ToUnixSeconds(), -1);
}

// Winter noon UTC shows as 13:00 local and summer noon as 14:00, so the offset is taken for each
// instant, not once for the process. IsDaylightSavingTime answers for the instant even when the
// value itself is UTC.
TEST_F(DateTimeTest, LocalConversionsUseTheOffsetOfTheInstant) {
    const DateTime winterUtc(2024, 1, 15, 12, 0, 0, 0, true);
    const DateTime summerUtc(2024, 7, 15, 12, 0, 0, 0, true);
    EXPECT_EQ(winterUtc.ToLocalTime().Hour(), 13);
    EXPECT_EQ(summerUtc.ToLocalTime().Hour(), 14);
    EXPECT_FALSE(winterUtc.ToLocalTime().IsUtc());
    EXPECT_FALSE(winterUtc.IsDaylightSavingTime());
    EXPECT_TRUE(summerUtc.IsDaylightSavingTime());

    for (const DateTime& utc : {winterUtc, summerUtc}) {
        const DateTime local = utc.ToLocalTime();
        EXPECT_NE(local, utc) << "a non-zero offset makes the stored values differ";
        EXPECT_EQ(local.ToUniversalTime(), utc);
        EXPECT_TRUE(local.ToUniversalTime().IsUtc());
        // ToTimestamp compares instants, so it matches where the stored values do not.
        EXPECT_EQ(local.ToTimestamp(), utc.ToTimestamp());
        EXPECT_EQ(local.ToLocalTime(), local);
        // The Poco conversion of the UTC value must give the same local hour as ToLocalTime.
        EXPECT_EQ(utc.ToLocalPocoDateTime().hour(), local.Hour());
    }
    // 1705320000 is the Unix second of winterUtc (2024-01-15 12:00 UTC). Built with false, the
    // constructor reads those seconds as an instant and stores its local form, which matches
    // converting winterUtc.
    EXPECT_EQ(DateTime(1705320000, 0, false), winterUtc.ToLocalTime());
}

TEST_F(DateTimeTest, ParsesItsOwnFormat) {
    const struct {
        const char* text;
        bool accepted;
        bool isUtc;
        int hour;
        int millisecond;
    } cases[] = {
        {"2023-07-01T12:00:00.250000Z", true, true, 12, 250},
        {"2023-07-01T12:00:00.000000+02:00", true, false, 12, 0},
        {"2023-07-01T12:00:00.000000-05:30", true, false, 12, 0},
        {"2023-07-01T12:00:00Z", true, true, 12, 0},
        {"not a date", false, false, 0, 0},
        {"2023-07-01", false, false, 0, 0},
        {"x2023-07-01T12:00:00.000000Z", false, false, 0, 0},
        {"2023-07-01T12:00:00.000000Z ", false, false, 0, 0},
        {"", false, false, 0, 0},
    };
    for (const auto& c : cases) {
        // The target starts at a distinctive value (5 seconds UTC) so a refused text can be shown
        // to leave it unchanged.
        DateTime parsed(5, true);
        // A text with an offset keeps its written hour (12) and is marked non-UTC rather than
        // shifted to UTC. The fraction may be left out, as in the "Z" row. A date without a time
        // is refused, and so is any character before or after the full text. 250000 microseconds
        // become millisecond 250.
        ASSERT_EQ(DateTime::TryParse(c.text, parsed), c.accepted) << c.text;
        if (c.accepted) {
            EXPECT_EQ(parsed.IsUtc(), c.isUtc) << c.text;
            EXPECT_EQ(parsed.Hour(), c.hour) << c.text;
            EXPECT_EQ(parsed.Millisecond(), c.millisecond) << c.text;
        } else {
            EXPECT_EQ(parsed, DateTime(5, true)) << "a failed parse leaves the target alone";
        }
    }
    const DateTime original(2023, 7, 1, 1, 2, 3, 4, true);
    DateTime roundTrip;
    // Round trip: the 4 ms print as .004000 and must parse back to an equal UTC value.
    ASSERT_TRUE(DateTime::TryParse(original.ToString(), roundTrip));
    EXPECT_EQ(roundTrip, original);
    EXPECT_TRUE(roundTrip.IsUtc());
}

TEST_F(DateTimeTest, ArithmeticKeepsTheUtcFlag) {
    const DateTime start(2023, 12, 31, 23, 0, 0, 0, false);
    // Traced: 23:00 on 31 December plus two hours crosses into 2024 at 01:00. Both the sum and the
    // differences keep the local flag.
    const DateTime later = start + TimeSpan(0, 2, 0, 0, 0);
    EXPECT_EQ(later.Year(), 2024);
    EXPECT_EQ(later.Hour(), 1);
    EXPECT_FALSE(later.IsUtc());
    EXPECT_EQ(later - start, TimeSpan(0, 2, 0, 0, 0));
    EXPECT_EQ(later - TimeSpan(0, 2, 0, 0, 0), start);
    EXPECT_LT(start, later);

    // b is 2 s after the epoch, stored as local January time 01:00:02. After the swap, a reports
    // 3602, so ToUnixSeconds counts the stored local fields without removing the one-hour offset.
    // The UTC flags travel with the values.
    DateTime a(1, true);
    DateTime b(2, false);
    a.Swap(b);
    EXPECT_EQ(a.ToUnixSeconds(), 2 + 3600);
    EXPECT_FALSE(a.IsUtc());
    EXPECT_TRUE(b.IsUtc());
}

// Both factories drop everything below the millisecond. The ±5 s bound leaves room for time
// passing between the two calls. The zone name is CET or CEST depending on the season of the run.
TEST_F(DateTimeTest, NowIsCutToMilliseconds) {
    const DateTime utc = DateTime::UtcNow();
    const DateTime local = DateTime::Now();
    EXPECT_TRUE(utc.IsUtc());
    EXPECT_FALSE(local.IsUtc());
    EXPECT_EQ(utc.Microsecond(), 0);
    EXPECT_EQ(local.Microsecond(), 0);
    const TimeSpan apart = local.ToUniversalTime() - utc;
    EXPECT_LT(apart.TotalMilliseconds(), 5'000);
    EXPECT_GT(apart.TotalMilliseconds(), -5'000);
    const std::string zone = DateTime::GetTimeZoneName();
    EXPECT_TRUE(zone == "CET" || zone == "CEST") << zone;
    static_assert(std::is_same_v<common::DateTime, DateTime>);
}

}  // namespace
