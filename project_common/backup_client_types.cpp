#include "project_common/backup_client_types.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>

#include "common/error.h"
#include "common/logger.h"
#include "log_in.h"

namespace {

const common::LogCategory kLog("BackupClientTypes");

// The seconds of years 1 to 9999, the range of a date-time value: the backup agent's times
// reach it as any 64-bit count, and beyond it the count in microseconds would overflow.
long int EarliestUnixSeconds() {
  static const long int seconds = common::DateTime(1, 1, 1, 0, 0, 0, 0, true).ToUnixSeconds();
  return seconds;
}
long int LatestUnixSeconds() {
  static const long int seconds = common::DateTime(9999, 12, 31, 23, 59, 59, 0, true).ToUnixSeconds();
  return seconds;
}

bool FitsInt32(long int value) {
  return value >= std::numeric_limits<int32_t>::min() && value <= std::numeric_limits<int32_t>::max();
}

}  // namespace

namespace common::types {

template <>
Guid ConvertMAGuidFrom<agentclientlib::CUuid>(agentclientlib::CUuid uuid) {
  const std::string text = uuid.ToStrNoBraces();
  if (auto guid = Guid::TryParse(text)) {
    return *guid;
  }
  PROJECT_COMMON_LOG_IN(kLog, "ConvertMAGuidFrom<agentclientlib::CUuid>", log_level::kError, "Failed to parse guid: {}",
                        text);
  return Guid();
}

}  // namespace common::types

namespace project_common {

template <>
agentclientlib::CUuid ConvertMAGuidTo<agentclientlib::CUuid>(const common::Guid& guid) {
  return agentclientlib::CUuid(guid.ToString());
}

template <>
common::DateTime ConvertMADateTimeFrom<long int>(const long int& unixSeconds) {
  return common::DateTime(std::clamp(unixSeconds, EarliestUnixSeconds(), LatestUnixSeconds()), 0, true);
}

template <>
long int ConvertMADateTimeTo<long int>(const common::DateTime& dateTime) {
  return dateTime.ToUnixSeconds();
}

template <>
common::TimeSpan ConvertMATimeSpanFrom<long int>(const long int& seconds) {
  if (!FitsInt32(seconds)) {
    PROJECT_COMMON_LOG_IN(kLog, "ConvertMATimeSpanFrom<long int>", common::log_level::kError,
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

}  // namespace project_common
