#pragma once

// Identifiers, points in time and durations as the REST library and plain Unix
// time carry them. Log category "BackupClientTypes".

#include <chrono>
#include <ratio>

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

// Unix seconds, UTC, 0 milliseconds; a count beyond years 1 to 9999 gives the nearer end of
// that range.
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

}  // namespace project_common
