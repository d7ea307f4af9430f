#pragma once

// Identifiers, points in time and durations as the REST library and plain Unix
// time carry them. Log category "BackupClientTypes".

#include <chrono>
#include <ratio>

#include "agentclientlib/types/BackupJobScheduleInfo.h"
#include "agentclientlib/types/Uuid.h"
#include "project_common/conversions.h"

namespace common::types {

// Through the identifier's text without braces; a text that does not parse is logged
// as an error and gives the all-zero GUID.
// Taken by value because the common library's template takes its argument so.
template <>
Guid ConvertMAGuidFrom<agentclientlib::CUuid>(agentclientlib::CUuid uuid);

}  // namespace common::types

namespace project_common {

template <>
agentclientlib::CUuid ConvertMAGuidTo<agentclientlib::CUuid>(const common::Guid& guid);

// Unix seconds, UTC, 0 milliseconds; held between the first second of year 1 and the last of
// year 9999 (the range of a message timestamp).
template <>
common::DateTime ConvertMADateTimeFrom<long int>(const long int& unixSeconds);
// Unix seconds of the stored fields; the milliseconds are dropped.
template <>
long int ConvertMADateTimeTo<long int>(const common::DateTime& dateTime);

// A span of that many seconds; a value outside the signed 32-bit range is logged as an
// error and cut to its low 32 bits.
template <>
common::TimeSpan ConvertMATimeSpanFrom<long int>(const long int& seconds);
// The whole seconds, cut to a signed 32-bit value.
template <>
long int ConvertMATimeSpanTo<long int>(const common::TimeSpan& span);

// Throws when the count lies outside the signed 32-bit range.
template <>
common::TimeSpan ConvertMATimeSpanFrom<std::chrono::duration<long int, std::ratio<60>>>(
    const std::chrono::duration<long int, std::ratio<60>>& minutes);

// A schedule time: hours / 24 days, hours % 24 hours and the minutes.
template <>
common::TimeSpan ConvertMATimeSpanFrom<agentclientlib::SScheduleTimeInfo>(
    const agentclientlib::SScheduleTimeInfo& time);
// The span's whole hours, days included, kept modulo 256 (the field is 8 bits wide), and the
// minutes within the hour; seconds are dropped. Two whole days or more are logged as a
// warning. A negative span is no time of day and throws.
template <>
agentclientlib::SScheduleTimeInfo ConvertMATimeSpanTo<agentclientlib::SScheduleTimeInfo>(const common::TimeSpan& span);

}  // namespace project_common
