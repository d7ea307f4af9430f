#pragma once

// The scalar conversions between the common value types and the types of the two
// sides the service joins (the RPC messages and the REST library). The common types
// are the hub: every conversion goes from a foreign type to a common type or back.
//
// Each conversion is an explicit specialisation for one foreign type, declared in
// the header of its side:
//   project_common/types.h                protobuf messages (UUID, Timestamp, Duration)
//   project_common/backup_client_types.h  the REST library's types and Unix seconds
// A call for a type that has no specialisation fails to link.

#include "common/types/date_time.h"
#include "common/types/guid.h"
#include "common/types/time_span.h"

namespace project_common {

// From a foreign identifier: the common library's template (text forms are its own).
using common::types::ConvertMAGuidFrom;

template <typename T>
T ConvertMAGuidTo(const common::Guid& guid);

template <typename T>
common::DateTime ConvertMADateTimeFrom(const T& value);
template <typename T>
T ConvertMADateTimeTo(const common::DateTime& dateTime);

template <typename T>
common::TimeSpan ConvertMATimeSpanFrom(const T& value);
template <typename T>
T ConvertMATimeSpanTo(const common::TimeSpan& span);

}  // namespace project_common
