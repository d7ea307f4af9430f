/*
 * Tests TimeSpan built from day, hour, minute, second and millisecond parts, from a millisecond
 * count, or from a Poco::Timespan. It also checks the totals and the "d hh:mm:ss.mmm" text, the
 * refusal of a millisecond part outside plus or minus 999, and comparison, addition and negation.
 */
#include "common/types/time_span.h"

#include <cstdint>
#include <stdexcept>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using common::types::TimeSpan;

// 1 day, 2 hours and 3 ms is 86400000 + 7200000 + 3 = 93600003 ms. For a negative span every
// component is negative, and each field carries its own sign in the text. -1500 ms reads as -1 s
// and -500 ms.
TEST(TimeSpanTest, ComponentsAndTextFollowTruncationTowardZero) {
    const struct {
        const char* name;
        TimeSpan span;
        int64_t totalMilliseconds;
        const char* text;
    } cases[] = {
        {"DayTwoHoursThreeMs", TimeSpan(1, 2, 0, 0, 3), 93'600'003, "1 02:00:00.003"},
        {"FromMilliseconds", TimeSpan(int64_t{90'061'001}), 90'061'001, "1 01:01:01.001"},
        {"Zero", TimeSpan(), 0, "0 00:00:00.000"},
        {"SecondsAndMs", TimeSpan(75, 5), 75'005, "0 00:01:15.005"},
        {"MaxMilliseconds", TimeSpan(0, 0, 0, 0, 999), 999, "0 00:00:00.999"},
        {"Negative", TimeSpan(-1, -2, -3, -4, -5), -93'784'005, "-1 -2:-3:-4.-05"},
        {"NegativeMsOnly", TimeSpan(int64_t{-1'500}), -1'500, "0 00:00:-1.-500"},
        {"ManyDays", TimeSpan(400, 23, 59, 59, 999), 34'646'399'999, "400 23:59:59.999"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.span.TotalMilliseconds(), c.totalMilliseconds) << c.name;
        EXPECT_EQ(c.span.ToString(), c.text) << c.name;
    }
}

TEST(TimeSpanTest, ComponentAccessors) {
    const TimeSpan span(2, 3, 4, 5, 6);
    EXPECT_EQ(span.Days(), 2);
    EXPECT_EQ(span.Hours(), 3);
    EXPECT_EQ(span.Minutes(), 4);
    EXPECT_EQ(span.Seconds(), 5);
    EXPECT_EQ(span.Milliseconds(), 6);
    // Total hours count whole days too: 2 × 24 + 3 = 51. The Poco::Timespan is built from 1500000
    // microseconds, which is 1500 ms.
    EXPECT_EQ(span.TotalHours(), 51);
    EXPECT_EQ(span.TotalMinutes(), 51 * 60 + 4);
    EXPECT_EQ(span.TotalSeconds(), (51 * 60 + 4) * 60 + 5);
    EXPECT_EQ(TimeSpan(Poco::Timespan(1'500'000)).TotalMilliseconds(), 1'500);
}

// Values of 1000 and above, or -1000 and below, throw a runtime_error whose text names the check,
// the value and the source location. -999 is still accepted.
TEST(TimeSpanTest, MillisecondsOutsideTheSecondAreRefused) {
    for (const int milliseconds : {1000, -1000, 5000}) {
        try {
            TimeSpan(0, 0, 0, 0, milliseconds);
            FAIL() << "no exception for " << milliseconds;
        } catch (const std::runtime_error& error) {
            EXPECT_THAT(error.what(),
                        ::testing::MatchesRegex("Failed to assert milliseconds >= -999 && milliseconds <= 999: Bad "
                                                "milliseconds value: " +
                                                std::to_string(milliseconds) +
                                                " \\(TimeSpan at .*time_span\\.cpp:[0-9]+\\)\\. Internal error\\."));
        }
    }
    EXPECT_NO_THROW(TimeSpan(0, 0, 0, 0, -999));
}

// The two-argument form takes seconds and milliseconds, so 1.5 s plus 0.5 s equals 2 s. The
// static_assert confirms common::TimeSpan names the same type.
TEST(TimeSpanTest, ComparesAndAdds) {
    EXPECT_LT(TimeSpan(1, 0), TimeSpan(1, 1));
    EXPECT_EQ(TimeSpan(1, 500) + TimeSpan(0, 500), TimeSpan(2, 0));
    EXPECT_EQ(TimeSpan(1, 0) - TimeSpan(2, 0), -TimeSpan(1, 0));
    static_assert(std::is_same_v<common::TimeSpan, TimeSpan>);
}

}  // namespace
