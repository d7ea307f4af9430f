/*
 * Stores a signed duration as microseconds and derives every field by truncating division, so all
 * fields of a negative span share its sign. For example, 1 day 2 h 3 min 4 s 5 ms prints as "1
 * 02:03:04.005", while -90 seconds gives Minutes -1 and Seconds -30.
 */
#include "common/types/time_span.h"

#include <fmt/format.h>

#include "common/error.h"
#include "types/microseconds.h"

namespace common::types {

TimeSpan::TimeSpan(int days, int hours, int minutes, int seconds, int milliseconds) {
    // Only milliseconds are range-checked. The other fields may exceed their usual range and carry
    // over, so 25 hours becomes 1 day 1 hour.
    COMMON_ASSERT(milliseconds >= -999 && milliseconds <= 999, "Bad milliseconds value: {}", milliseconds);
    // Each int is promoted to int64_t by its multiplication, so large counts do not overflow int
    // here.
    span_ = days * kMicrosecondsPerDay + hours * kMicrosecondsPerHour + minutes * kMicrosecondsPerMinute +
            seconds * kMicrosecondsPerSecond + milliseconds * kMicrosecondsPerMillisecond;
}

TimeSpan::TimeSpan(int seconds, int milliseconds) : TimeSpan(0, 0, 0, seconds, milliseconds) {}

TimeSpan::TimeSpan(int64_t totalMilliseconds)
    : TimeSpan(static_cast<int>(totalMilliseconds / 1'000), static_cast<int>(totalMilliseconds % 1'000)) {}

TimeSpan::TimeSpan(const Poco::Timespan& span) noexcept : span_(span.totalMicroseconds()) {}

TimeSpan TimeSpan::FromMicroseconds(int64_t microseconds) noexcept {
    TimeSpan span;
    span.span_ = microseconds;
    return span;
}

int64_t TimeSpan::TotalHours() const noexcept { return span_ / kMicrosecondsPerHour; }
int64_t TimeSpan::TotalMinutes() const noexcept { return span_ / kMicrosecondsPerMinute; }
int64_t TimeSpan::TotalSeconds() const noexcept { return span_ / kMicrosecondsPerSecond; }
int64_t TimeSpan::TotalMilliseconds() const noexcept { return span_ / kMicrosecondsPerMillisecond; }

int TimeSpan::Days() const noexcept { return static_cast<int>(span_ / kMicrosecondsPerDay); }
// Subtracting the larger unit's total leaves the remainder within that unit; 26 hours gives Days 1
// and Hours 2.
int TimeSpan::Hours() const noexcept { return static_cast<int>(TotalHours() - int64_t{Days()} * 24); }
int TimeSpan::Minutes() const noexcept { return static_cast<int>(TotalMinutes() - TotalHours() * 60); }
int TimeSpan::Seconds() const noexcept { return static_cast<int>(TotalSeconds() - TotalMinutes() * 60); }
int TimeSpan::Milliseconds() const noexcept { return static_cast<int>(TotalMilliseconds() - TotalSeconds() * 1'000); }

std::string TimeSpan::ToString() const {
    return fmt::format("{} {:02}:{:02}:{:02}.{:03}", Days(), Hours(), Minutes(), Seconds(), Milliseconds());
}

}  // namespace common::types
