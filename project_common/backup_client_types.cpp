#include "project_common/backup_client_types.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>

#include "common/error.h"
#include "common/logger.h"
#include "log_in.h"
#include "timestamp_range.h"

namespace {

const common::LogCategory kBackupClientTypesLog("BackupClientTypes");

bool FitsInt32(long int value) {
    return value >= std::numeric_limits<int32_t>::min() && value <= std::numeric_limits<int32_t>::max();
}

}  // namespace

namespace common::types {

// Both keep the 16 bytes in the order of the text form.
template <>
Guid ConvertMAGuidFrom<agentclientlib::CUuid>(agentclientlib::CUuid uuid) {
    return Guid::FromBytes(uuid.ToBytes());
}

}  // namespace common::types

namespace project_common {

template <>
agentclientlib::CUuid ConvertMAGuidTo<agentclientlib::CUuid>(const common::Guid& guid) {
    return agentclientlib::CUuid::FromBytes(guid.ToBytes());
}

template <>
common::DateTime ConvertMADateTimeFrom<long int>(const long int& unixSeconds) {
    // The backup agent's counts reach the messages as timestamps, which end there anyway; held to
    // that range, a count far beyond it cannot overflow the date-time arithmetic.
    return common::DateTime(
        std::clamp<long int>(unixSeconds, detail::kEarliestTimestampSeconds, detail::kLatestTimestampSeconds), 0, true);
}

template <>
long int ConvertMADateTimeTo<long int>(const common::DateTime& dateTime) {
    return dateTime.ToUnixSeconds();
}

template <>
common::TimeSpan ConvertMATimeSpanFrom<long int>(const long int& seconds) {
    if (!FitsInt32(seconds)) {
        PROJECT_COMMON_LOG_IN(kBackupClientTypesLog, "ConvertMATimeSpanFrom<long int>", common::log_level::kError,
                              "Wrong unix time seconds value: {}", seconds);
    }
    return common::TimeSpan(static_cast<int32_t>(seconds), 0);
}

template <>
long int ConvertMATimeSpanTo<long int>(const common::TimeSpan& span) {
    return static_cast<int32_t>(span.TotalSeconds());
}

template <>
common::TimeSpan ConvertMATimeSpanFrom<std::chrono::duration<long int, std::ratio<60>>>(
    const std::chrono::duration<long int, std::ratio<60>>& minutes) {
    if (!FitsInt32(minutes.count())) {
        COMMON_THROW_IN("ConvertMATimeSpanFrom<std::chrono::duration<long int, std::ratio<60> > >",
                        "Internal error. Parameter \"minutes\" contains value more than supported.");
    }
    return common::TimeSpan(0, 0, static_cast<int>(minutes.count()), 0, 0);
}

template <>
common::TimeSpan ConvertMATimeSpanFrom<agentclientlib::SScheduleTimeInfo>(
    const agentclientlib::SScheduleTimeInfo& time) {
    return common::TimeSpan(time.hours / 24, time.hours % 24, time.minutes, 0, 0);
}

template <>
agentclientlib::SScheduleTimeInfo ConvertMATimeSpanTo<agentclientlib::SScheduleTimeInfo>(const common::TimeSpan& span) {
    constexpr const char* kFunction = "ConvertMATimeSpanTo<agentclientlib::SScheduleTimeInfo>";
    // Truncated toward zero, a negative span would wrap into a time far in the day (-1:30
    // would become 255:226): refuse it rather than schedule at a time nobody asked for.
    if (span < common::TimeSpan()) {
        COMMON_THROW_IN(kFunction, "Time {} is negative", span.ToString());
    }
    if (static_cast<int32_t>(span.TotalMicroseconds() / 86'400'000'000LL) > 1) {
        PROJECT_COMMON_LOG_IN(kBackupClientTypesLog, kFunction, common::log_level::kWarning,
                              "Time {} is longer than a day", span.ToString());
    }
    agentclientlib::SScheduleTimeInfo time;
    time.hours = static_cast<uint8_t>(span.TotalHours());
    time.minutes = static_cast<uint8_t>(span.TotalMinutes() % 60);
    return time;
}

}  // namespace project_common
