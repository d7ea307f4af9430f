#pragma once

// Time spans and Poco timestamps both count microseconds.

#include <cstdint>

namespace common::types {

inline constexpr int64_t kMicrosecondsPerMillisecond = 1'000;
inline constexpr int64_t kMicrosecondsPerSecond = 1'000'000;
inline constexpr int64_t kMicrosecondsPerMinute = 60'000'000;
inline constexpr int64_t kMicrosecondsPerHour = 3'600'000'000;
inline constexpr int64_t kMicrosecondsPerDay = 86'400'000'000;

}  // namespace common::types
