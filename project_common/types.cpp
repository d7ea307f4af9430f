/*
 * Converts between the common GUID, date-time and time-span types and the protobuf UUID, Timestamp
 * and Duration messages. Incoming timestamps and durations are checked against what the common
 * types can hold, and anything outside is refused with an exception. Outgoing timestamp seconds
 * are clamped, duration seconds are cut to 32 bits, and a bad millisecond field is logged as a
 * warning and replaced. Sub-second parts cross as milliseconds only: nanos are divided by a
 * million on the way in and built from milliseconds on the way out.
 */
#include "project_common/types.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>

#include "common/error.h"
#include "common/logger.h"
#include "log_in.h"
#include "timestamp_range.h"

namespace {

// The category name becomes the prefix of every record written here, e.g.
// "ProjectCommonTypes.ConvertMAGuidFrom<proto::common::UUID>: ...".
const common::LogCategory kTypesLog("ProjectCommonTypes");

constexpr int64_t kNanosecondsPerMillisecond = 1'000'000;
using project_common::detail::kEarliestTimestampSeconds;
using project_common::detail::kLatestTimestampSeconds;

}  // namespace

namespace common::types {

// Takes the text out of the by-value message and logs and strips braces. It then leaves parsing,
// and any exception for bad text, to the string conversion.
template <>
Guid ConvertMAGuidFrom<proto::common::UUID>(proto::common::UUID uuid) {
    constexpr std::string_view kFunction = "ConvertMAGuidFrom<proto::common::UUID>";
    std::string text = std::move(*uuid.mutable_value());
    // The management agent should send the bare form; a braced one is still understood.
    if (text.starts_with('{')) {
        PROJECT_COMMON_LOG_IN(kTypesLog, kFunction, log_level::kError, "Guid string '{}' should not start with {{",
                              text);
        // Removes every '{' in the string, not only the leading one, so "{{x}}" becomes "x}}".
        std::erase(text, '{');
    }
    // Checked on the already-cleaned text, so the record for "{x}" quotes "x}". Stripping closing
    // braces likewise removes every '}' anywhere.
    if (text.ends_with('}')) {
        PROJECT_COMMON_LOG_IN(kTypesLog, kFunction, log_level::kError, "Guid string '{}' should not end with }}", text);
        std::erase(text, '}');
    }
    return ConvertMAGuidFrom<std::string>(std::move(text));
}

}  // namespace common::types

namespace project_common {

template <>
proto::common::UUID ConvertMAGuidTo<proto::common::UUID>(const common::Guid& guid) {
    proto::common::UUID uuid;
    // ToString yields the bare lower-case form that the parser above accepts without logging.
    uuid.set_value(guid.ToString());
    return uuid;
}

template <>
common::DateTime ConvertMADateTimeFrom<google::protobuf::Timestamp>(const google::protobuf::Timestamp& timestamp) {
    // Seconds beyond the timestamp's own range would overflow the date-time arithmetic.
    if (timestamp.seconds() < kEarliestTimestampSeconds || timestamp.seconds() > kLatestTimestampSeconds) {
        COMMON_THROW_IN("ConvertMADateTimeFrom<google::protobuf::Timestamp>",
                        "Failed to convert the incoming data to the DateTime format.");
    }
    // Integer division truncates: 999,999,999 nanos gives 999 ms, and anything below a millisecond
    // is lost.
    return common::DateTime(timestamp.seconds(), static_cast<int>(timestamp.nanos() / kNanosecondsPerMillisecond),
                            true);
}

template <>
google::protobuf::Timestamp ConvertMADateTimeTo<google::protobuf::Timestamp>(const common::DateTime& dateTime) {
    google::protobuf::Timestamp timestamp;
    const int milliseconds = dateTime.Millisecond();
    int32_t nanos = 0;
    // An out-of-range millisecond is logged and replaced by the nearest end: negative values give
    // 0 nanos, larger ones give 999,999,999.
    if (milliseconds >= 0 && milliseconds <= 999) {
        nanos = static_cast<int32_t>(milliseconds * kNanosecondsPerMillisecond);
    } else {
        PROJECT_COMMON_LOG_IN(kTypesLog, "ConvertMADateTimeTo<google::protobuf::Timestamp>",
                              common::log_level::kWarning, "Wrong ms value: {}", milliseconds);
        nanos = milliseconds < 0 ? 0 : 999'999'999;
    }
    // Unix seconds truncate toward zero; before 1970 that is the later second, and with the
    // milliseconds added on top the timestamp would name an instant one second late.
    int64_t seconds = dateTime.ToUnixSeconds();
    // Example: 1969-12-31 23:59:59.500 is -0.5 s, and ToUnixSeconds truncates it to 0. It is
    // lowered to -1, so with 500,000,000 nanos it names the right instant.
    if (dateTime < common::DateTime(0, 0, true) && (dateTime.Millisecond() != 0 || dateTime.Microsecond() != 0)) {
        --seconds;
    }
    // Clamping keeps the seconds inside the Timestamp range; year 0 becomes the earliest second
    // while its nanos are kept.
    timestamp.set_seconds(std::clamp(seconds, kEarliestTimestampSeconds, kLatestTimestampSeconds));
    timestamp.set_nanos(nanos);
    return timestamp;
}

template <>
common::TimeSpan ConvertMATimeSpanFrom<google::protobuf::Duration>(const google::protobuf::Duration& duration) {
    const int64_t seconds = duration.seconds();
    // The range check precedes the narrowing cast, so values beyond int32 throw instead of
    // wrapping.
    if (seconds < std::numeric_limits<int32_t>::min() || seconds > std::numeric_limits<int32_t>::max()) {
        COMMON_THROW_IN("ConvertMATimeSpanFrom<google::protobuf::Duration>",
                        "Internal error. Parameter \"seconds\" contains value more than supported.");
    }
    // Nanos truncate toward zero, so -500,000,000 gives -500 ms with the sign kept. 1,000,000,000
    // nanos gives 1,000 ms, which this constructor rejects.
    return common::TimeSpan(static_cast<int>(seconds), static_cast<int>(duration.nanos() / kNanosecondsPerMillisecond));
}

template <>
google::protobuf::Duration ConvertMATimeSpanTo<google::protobuf::Duration>(const common::TimeSpan& span) {
    google::protobuf::Duration duration;
    // The cast keeps the low 32 bits: 2^31 seconds becomes -2^31. -1.5 s gives -1, because
    // TotalSeconds truncates toward zero.
    duration.set_seconds(static_cast<int32_t>(span.TotalSeconds()));
    // Milliseconds carries the span's sign, so a negative span gets negative nanos, like its
    // seconds.
    duration.set_nanos(static_cast<int32_t>(span.Milliseconds() * kNanosecondsPerMillisecond));
    return duration;
}

}  // namespace project_common
