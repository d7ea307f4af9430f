#pragma once

#include <cstdint>

// The seconds a protobuf timestamp holds: 0001-01-01T00:00:00Z to 9999-12-31T23:59:59Z. Far
// beyond them the date-time arithmetic (microseconds since the epoch) would overflow.
namespace project_common::detail {

inline constexpr std::int64_t kEarliestTimestampSeconds = -62'135'596'800;
inline constexpr std::int64_t kLatestTimestampSeconds = 253'402'300'799;

}  // namespace project_common::detail
