#pragma once

// Identifiers, points in time and durations as the RPC messages carry them.
// Log category "ProjectCommonTypes".

#include <google/protobuf/duration.pb.h>
#include <google/protobuf/timestamp.pb.h>

#include "CommonTypes.pb.h"
#include "project_common/conversions.h"

namespace common::types {

// The message's text. A text in braces is accepted (each brace is logged as an error and
// removed); a text that is no GUID throws "Failed to detect GUID in “{}”.".
// Taken by value because the common library's template takes its argument so.
template <>
Guid ConvertMAGuidFrom<proto::common::UUID>(proto::common::UUID uuid);

}  // namespace common::types

namespace project_common {

// The lower-case 8-4-4-4-12 text without braces.
template <>
proto::common::UUID ConvertMAGuidTo<proto::common::UUID>(const common::Guid& guid);

// Seconds and milliseconds, UTC; nanoseconds below a millisecond are dropped.
template <>
common::DateTime ConvertMADateTimeFrom<google::protobuf::Timestamp>(const google::protobuf::Timestamp& timestamp);
// Seconds bounded to 0001-01-01T00:00:00Z .. 9999-12-31T23:59:59Z, nanos from the milliseconds.
template <>
google::protobuf::Timestamp ConvertMADateTimeTo<google::protobuf::Timestamp>(const common::DateTime& dateTime);

// Throws when `seconds` lies outside the signed 32-bit range; nanoseconds below a
// millisecond are dropped.
template <>
common::TimeSpan ConvertMATimeSpanFrom<google::protobuf::Duration>(const google::protobuf::Duration& duration);
// Whole seconds cut to 32 bits and the milliseconds within the second, both with the span's sign.
template <>
google::protobuf::Duration ConvertMATimeSpanTo<google::protobuf::Duration>(const common::TimeSpan& span);

}  // namespace project_common
