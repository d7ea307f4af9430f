/*
 * Holds a moment as a Poco::DateTime of calendar fields plus a flag telling whether those fields
 * are UTC or local wall-clock time; local fields are stored as if they were UTC. Every conversion
 * goes through UtcToLocal or LocalToUtc, which ask the C library for the offset in force at that
 * particular instant. ToTimestamp and IsDaylightSavingTime convert back to a real instant first,
 * while accessors such as Year read the stored fields unchanged. Now and UtcNow truncate the clock
 * to whole milliseconds, and TryParse admits only ISO 8601-shaped text before handing it to Poco.
 */
#include "common/types/date_time.h"

#include <time.h>

#include <utility>

#include <Poco/DateTimeFormatter.h>
#include <Poco/DateTimeParser.h>
#include <Poco/Timezone.h>
#include <boost/regex.hpp>

#include "common/error.h"
#include "types/microseconds.h"

namespace common::types {
namespace {

// ToString uses this format for output and TryParse uses it for parsing, so both keep the same
// shape.
constexpr std::string_view kFormat = "%Y-%m-%dT%H:%M:%s%z";

// Rounds toward negative infinity rather than toward zero. FloorDiv(-1500000, 1000000) gives -2
// where plain division gives -1, so an instant before the epoch maps to the second it falls in.
int64_t FloorDiv(int64_t value, int64_t divisor) noexcept {
    const int64_t quotient = value / divisor;
    return (value % divisor != 0 && (value < 0) != (divisor < 0)) ? quotient - 1 : quotient;
}

// Offset of local time from UTC, in seconds, in effect at the instant (not at the moment of
// the conversion, so that a winter date converted in summer keeps its winter offset).
int64_t LocalOffsetAtUtc(const Poco::Timestamp& instant) {
    const time_t seconds = static_cast<time_t>(FloorDiv(instant.epochMicroseconds(), kMicrosecondsPerSecond));
    tm local{};
    if (::localtime_r(&seconds, &local) == nullptr) {
        // If the C library cannot convert the instant, the process's current offset from Poco is
        // used instead.
        return Poco::Timezone::tzd();
    }
    // tm_gmtoff is positive east of UTC, so adding it to a UTC instant gives local wall-clock
    // time.
    return local.tm_gmtoff;
}

// The same for local calendar fields (stored as if they were UTC).
int64_t LocalOffsetAtLocalFields(const Poco::DateTime& fields) {
    tm local{};
    local.tm_year = fields.year() - 1900;
    local.tm_mon = fields.month() - 1;
    local.tm_mday = fields.day();
    local.tm_hour = fields.hour();
    local.tm_min = fields.minute();
    local.tm_sec = fields.second();
    // A value of -1 lets mktime decide whether daylight saving applies to these fields.
    local.tm_isdst = -1;
    const time_t instant = ::mktime(&local);
    // mktime also returns -1 for the real instant one second before the epoch, so -1 counts as
    // failure only when the normalized year is not 1969.
    if (instant == static_cast<time_t>(-1) && local.tm_year != 69) {
        return Poco::Timezone::tzd();
    }
    const int64_t asUtc = FloorDiv(fields.timestamp().epochMicroseconds(), kMicrosecondsPerSecond);
    // The offset is the fields read as UTC minus the true instant of those local fields. For 12:00
    // local in a zone two hours east, 12:00 minus 10:00 UTC gives 7200 seconds.
    return asUtc - static_cast<int64_t>(instant);
}

Poco::DateTime UtcToLocal(const Poco::DateTime& utc) {
    const Poco::Timestamp instant = utc.timestamp();
    // The offset is in seconds, while Poco timestamps count microseconds, hence the scaling.
    return Poco::DateTime(instant + LocalOffsetAtUtc(instant) * kMicrosecondsPerSecond);
}

Poco::DateTime LocalToUtc(const Poco::DateTime& local) {
    return Poco::DateTime(local.timestamp() - LocalOffsetAtLocalFields(local) * kMicrosecondsPerSecond);
}

Poco::Timestamp FromUnix(std::time_t unixSeconds, int milliseconds) {
    return Poco::Timestamp(static_cast<Poco::Timestamp::TimeVal>(unixSeconds) * kMicrosecondsPerSecond +
                           static_cast<Poco::Timestamp::TimeVal>(milliseconds) * 1'000);
}

Poco::Timestamp NowToMilliseconds() {
    const Poco::Timestamp now;
    // Drops the microseconds so that Now and UtcNow always carry whole milliseconds.
    return Poco::Timestamp(FloorDiv(now.epochMicroseconds(), 1'000) * 1'000);
}

}  // namespace

// The default value is the Unix epoch, flagged as UTC.
DateTime::DateTime() : isUtc_(true), value_(Poco::Timestamp(0)) {}

DateTime::DateTime(std::time_t unixSeconds, int milliseconds, bool isUtc) : isUtc_(isUtc) {
    const Poco::DateTime utc(FromUnix(unixSeconds, milliseconds));
    // The instant is built in UTC first. A local value then stores the wall-clock fields for that
    // same instant.
    value_ = isUtc ? utc : UtcToLocal(utc);
}

DateTime::DateTime(std::time_t unixSeconds, bool isUtc) : DateTime(unixSeconds, 0, isUtc) {}

DateTime::DateTime(int year, int month, int day, int hour, int minute, int second, int millisecond, bool isUtc)
    : isUtc_(isUtc) {
    // Impossible combinations such as February 30 throw. Otherwise the fields are stored as given
    // and read as UTC or local according to isUtc.
    if (!Poco::DateTime::isValid(year, month, day, hour, minute, second, millisecond, 0)) {
        COMMON_THROW("Failed to convert the incoming data to the DateTime format.");
    }
    value_.assign(year, month, day, hour, minute, second, millisecond, 0);
}

DateTime::DateTime(const Poco::DateTime& local) : isUtc_(false), value_(local) {}

DateTime::DateTime(const Poco::Timestamp& timestamp) : isUtc_(true), value_(timestamp) {}

// The clock is read in UTC and then moved to local, so the offset used is the one for that
// instant.
DateTime DateTime::Now() { return DateTime(Poco::DateTime(NowToMilliseconds()), true).ToLocalTime(); }

DateTime DateTime::UtcNow() { return DateTime(Poco::DateTime(NowToMilliseconds()), true); }

DateTime DateTime::ToLocalTime() const { return isUtc_ ? DateTime(UtcToLocal(value_), false) : *this; }

Poco::DateTime DateTime::ToLocalPocoDateTime() const { return isUtc_ ? UtcToLocal(value_) : value_; }

DateTime DateTime::ToUniversalTime() const { return isUtc_ ? *this : DateTime(LocalToUtc(value_), true); }

// A local value is converted back to its real instant before the timestamp is taken.
Poco::Timestamp DateTime::ToTimestamp() const { return isUtc_ ? value_.timestamp() : LocalToUtc(value_).timestamp(); }

int64_t DateTime::ToUnixSeconds() const noexcept {
    return value_.timestamp().epochMicroseconds() / kMicrosecondsPerSecond;
}

int DateTime::Year() const noexcept { return value_.year(); }
int DateTime::Month() const noexcept { return value_.month(); }
int DateTime::Day() const noexcept { return value_.day(); }
int DateTime::Hour() const noexcept { return value_.hour(); }
int DateTime::Minute() const noexcept { return value_.minute(); }
int DateTime::Second() const noexcept { return value_.second(); }
int DateTime::Millisecond() const noexcept { return value_.millisecond(); }
int DateTime::Microsecond() const noexcept { return value_.microsecond(); }

// The check uses the true instant, so a local value and a UTC value for the same moment give the
// same answer.
bool DateTime::IsDaylightSavingTime() const {
    const time_t seconds = static_cast<time_t>(FloorDiv(ToTimestamp().epochMicroseconds(), kMicrosecondsPerSecond));
    tm local{};
    return ::localtime_r(&seconds, &local) != nullptr && local.tm_isdst > 0;
}

std::string DateTime::GetTimeZoneName() { return Poco::Timezone::name(); }

std::string DateTime::ToString() const {
    // A UTC value prints with Poco's UTC marker. A local value prints the offset in force at its
    // own fields, so a winter date shows the winter offset.
    const int tzd = isUtc_ ? Poco::DateTimeFormatter::UTC : static_cast<int>(LocalOffsetAtLocalFields(value_));
    return Poco::DateTimeFormatter::format(value_, std::string(kFormat), tzd);
}

bool DateTime::TryParse(std::string_view text, DateTime& result) noexcept {
    // Poco's parser skips what it does not understand and would read any text, even one without
    // a digit, as some date; only texts of the written shape are handed to it.
    static const boost::regex kShape(R"(\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2}(\.\d{1,9})?(Z|[+-]\d{2}:?\d{2}))");
    try {
        if (!boost::regex_match(text.begin(), text.end(), kShape)) {
            return false;
        }
        Poco::DateTime parsed;
        int tzd = 0;
        if (!Poco::DateTimeParser::tryParse(std::string(kFormat), std::string(text), parsed, tzd)) {
            return false;
        }
        // Only text ending in 'Z' is flagged UTC. A "+00:00" suffix yields a value flagged local.
        const bool isUtc = !text.empty() && text.back() == 'Z' && tzd == 0;
        result = DateTime(parsed, isUtc);
        return true;
    } catch (...) {
        return false;
    }
}

// Both members are swapped together so that each flag keeps describing its own fields.
void DateTime::Swap(DateTime& other) noexcept {
    std::swap(isUtc_, other.isUtc_);
    value_.swap(other.value_);
}

TimeSpan operator-(const DateTime& a, const DateTime& b) { return TimeSpan(a.value_ - b.value_); }

// The stored fields move by the span and the flag is kept.
DateTime operator+(const DateTime& a, const TimeSpan& span) { return DateTime(a.value_ + span.ToPoco(), a.isUtc_); }

DateTime operator-(const DateTime& a, const TimeSpan& span) { return DateTime(a.value_ - span.ToPoco(), a.isUtc_); }

}  // namespace common::types
