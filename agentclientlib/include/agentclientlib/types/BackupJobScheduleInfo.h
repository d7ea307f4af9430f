#pragma once

// When a backup job runs and how long its restore points are kept.

#include <cstdint>
#include <memory>
#include <vector>

#include "agentclientlib/types/RestEnums.h"

namespace agentclientlib {

// A time of day; for a periodic calendar the interval between runs. No range applies.
struct SScheduleTimeInfo {
    std::uint8_t hours = 0;
    std::uint8_t minutes = 0;
};

// When something runs. `days` holds one flag per weekday (index 0 Sunday .. 6 Saturday),
// `months` one per month (index 0 January .. 11 December); every conversion refuses any
// other count.
struct SCalendarInfo {
    std::shared_ptr<SScheduleTimeInfo> time;
    EScheduleType type = EScheduleType::Unknown;
    std::vector<bool> days = std::vector<bool>(7, false);
    std::vector<bool> months = std::vector<bool>(12, false);
    EWeekDayNumber weekDayNumber = EWeekDayNumber::Every;
    std::uint32_t dayOfMonth = 0;
};

struct SActiveFullScheduleInfo {
    bool isEnabled = false;
    SCalendarInfo calendar;
};

struct SScheduleInfo {
    bool isEnabled = false;
    SCalendarInfo calendar;
    SActiveFullScheduleInfo activeFullSchedule;
};

struct SHealthCheckInfo {
    EHealthCheckType type = EHealthCheckType::Disabled;
    SCalendarInfo calendar;
};

// The GFS parts start with `_number` in their day, week or month: a part nobody filled
// in cannot be sent (the enum converters refuse it), while an absent part is fine.
struct SGfsWeeklyInfo {
    bool isEnabled = false;
    std::int32_t keepBackupsForNumberOfWeeks = 0;
    EDayOfWeek dayOfWeek = EDayOfWeek::_number;
};

struct SGfsMonthlyInfo {
    bool isEnabled = false;
    std::int32_t keepBackupsForNumberOfMonths = 0;
    ESennightOfMonth sennightOfMonth = ESennightOfMonth::_number;
};

struct SGfsYearlyInfo {
    bool isEnabled = false;
    std::int32_t keepBackupsForNumberOfYears = 0;
    EMonth month = EMonth::_number;
};

struct SGfsConfig {
    bool isEnabled = false;
    std::shared_ptr<SGfsWeeklyInfo> gfsWeeklyInfo;
    std::shared_ptr<SGfsMonthlyInfo> gfsMonthlyInfo;
    std::shared_ptr<SGfsYearlyInfo> gfsYearlyInfo;
};

struct SRetentionInfo {
    std::shared_ptr<std::uint64_t> restorePointsCount;
    std::shared_ptr<std::uint64_t> retainDays;
};

}  // namespace agentclientlib
