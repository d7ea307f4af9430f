#pragma once

#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>

#include <Poco/DateTime.h>
#include <Poco/Timestamp.h>

#include "common/types/time_span.h"

namespace common::types {

// A calendar date and time to the microsecond that knows whether it is UTC or local time.
// Local means the machine's time zone.
class DateTime {
public:
    // The Unix epoch, UTC.
    DateTime();
    // The instant; kept in UTC when isUtc, else converted to local time.
    DateTime(std::time_t unixSeconds, int milliseconds, bool isUtc);
    DateTime(std::time_t unixSeconds, bool isUtc);
    // Calendar fields; throws "Failed to convert the incoming data to the DateTime format." when
    // they form no valid date and time.
    DateTime(int year, int month, int day, int hour, int minute, int second, int millisecond, bool isUtc);
    explicit DateTime(const Poco::DateTime& local);       // those fields, local
    explicit DateTime(const Poco::Timestamp& timestamp);  // that instant, UTC

    static DateTime Now();     // local, whole milliseconds
    static DateTime UtcNow();  // UTC, whole milliseconds

    bool IsUtc() const noexcept { return isUtc_; }
    DateTime ToLocalTime() const;
    Poco::DateTime ToLocalPocoDateTime() const;
    DateTime ToUniversalTime() const;
    Poco::Timestamp ToTimestamp() const;
    // The stored fields read as UTC, whole seconds since the epoch.
    int64_t ToUnixSeconds() const noexcept;

    int Year() const noexcept;
    int Month() const noexcept;
    int Day() const noexcept;
    int Hour() const noexcept;
    int Minute() const noexcept;
    int Second() const noexcept;
    int Millisecond() const noexcept;
    int Microsecond() const noexcept;

    bool IsDaylightSavingTime() const;
    static std::string GetTimeZoneName();

    // ISO 8601 with six fraction digits: "Z" for UTC, the machine's offset for local time.
    std::string ToString() const;
    // The format of ToString; never throws, leaves result unchanged on failure.
    static bool TryParse(std::string_view text, DateTime& result) noexcept;

    void Swap(DateTime& other) noexcept;

    // Comparisons look at the stored values only, not at the UTC flags.
    friend bool operator==(const DateTime& a, const DateTime& b) noexcept { return a.value_ == b.value_; }
    friend bool operator!=(const DateTime& a, const DateTime& b) noexcept { return a.value_ != b.value_; }
    friend bool operator<(const DateTime& a, const DateTime& b) noexcept { return a.value_ < b.value_; }
    friend bool operator<=(const DateTime& a, const DateTime& b) noexcept { return a.value_ <= b.value_; }
    friend bool operator>(const DateTime& a, const DateTime& b) noexcept { return a.value_ > b.value_; }
    friend bool operator>=(const DateTime& a, const DateTime& b) noexcept { return a.value_ >= b.value_; }

    friend TimeSpan operator-(const DateTime& a, const DateTime& b);
    friend DateTime operator+(const DateTime& a, const TimeSpan& span);
    friend DateTime operator-(const DateTime& a, const TimeSpan& span);

private:
    DateTime(const Poco::DateTime& value, bool isUtc) noexcept : isUtc_(isUtc), value_(value) {}

    bool isUtc_ = true;
    Poco::DateTime value_;
};

}  // namespace common::types

namespace common {
using DateTime = types::DateTime;
}  // namespace common
