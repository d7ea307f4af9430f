/*
 * Holds a signed duration as one 64-bit microsecond count, its only field. The constructors turn
 * parts or a Poco::Timespan into that count. Negation, addition, subtraction and the defaulted
 * comparisons all work on the count directly.
 */
#pragma once

#include <compare>
#include <cstdint>
#include <string>

#include <Poco/Timespan.h>

namespace common::types {

// A signed duration in microseconds.
class TimeSpan {
public:
    TimeSpan() noexcept = default;
    // Milliseconds must lie in -999..999 (the library's assertion error otherwise).
    TimeSpan(int days, int hours, int minutes, int seconds, int milliseconds);
    TimeSpan(int seconds, int milliseconds);
    explicit TimeSpan(int64_t totalMilliseconds);
    TimeSpan(const Poco::Timespan& span) noexcept;  // NOLINT: implicit, as Poco's own conversions

    // Components truncated toward zero.
    int Days() const noexcept;
    int Hours() const noexcept;
    int Minutes() const noexcept;
    int Seconds() const noexcept;
    int Milliseconds() const noexcept;
    int64_t TotalHours() const noexcept;
    int64_t TotalMinutes() const noexcept;
    int64_t TotalSeconds() const noexcept;
    int64_t TotalMilliseconds() const noexcept;
    int64_t TotalMicroseconds() const noexcept { return span_; }
    // Builds the Poco value from the raw count, so converting a span to Poco and back keeps every
    // microsecond.
    Poco::Timespan ToPoco() const noexcept { return Poco::Timespan(span_); }

    // "{days} {hh:02}:{mm:02}:{ss:02}.{ms:03}"
    std::string ToString() const;

    friend bool operator==(const TimeSpan&, const TimeSpan&) noexcept = default;
    // Orders by span_ alone, like plain integers: -1 ms < 0 < 1 ms.
    friend std::strong_ordering operator<=>(const TimeSpan&, const TimeSpan&) noexcept = default;
    TimeSpan operator-() const noexcept { return FromMicroseconds(-span_); }
    // Adds raw counts: 1.5 s + 0.75 s gives 1500000 + 750000 = 2250000 microseconds.
    friend TimeSpan operator+(TimeSpan a, TimeSpan b) noexcept { return FromMicroseconds(a.span_ + b.span_); }
    friend TimeSpan operator-(TimeSpan a, TimeSpan b) noexcept { return FromMicroseconds(a.span_ - b.span_); }

    static TimeSpan FromMicroseconds(int64_t microseconds) noexcept;

private:
    // The whole state; zero for a default-constructed span.
    int64_t span_ = 0;
};

}  // namespace common::types

namespace common {
using TimeSpan = types::TimeSpan;
}  // namespace common
