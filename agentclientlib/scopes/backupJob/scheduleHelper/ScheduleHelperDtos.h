#pragma once

// The parameters from which the backup agent builds a calendar. The periodic request
// sends a bare CScheduleTimeDto, the continuous one nothing.

#include "internal/dto/DtoMapping.h"
#include "internal/dto/RestEnumsDto.h"
#include "scopes/backupJob/BackupJobDtos.h"

namespace agentclientlib::internal::dto {

struct CScheduleCalendarWeeklyCreationParamsDto {
    Object<CScheduleTimeDto> time;
    Vector<Boolean> daysOfWeek;
    AGENTCLIENTLIB_DTO(CScheduleCalendarWeeklyCreationParamsDto, time, daysOfWeek)
};

struct CScheduleCalendarMonthlyCreationParamsDto {
    Object<CScheduleTimeDto> time;
    Enum<EWeekDayNumberDto> weekDayNumber;
    Enum<EDayOfWeekDto> dayOfWeek;
    Vector<Boolean> months;
    AGENTCLIENTLIB_DTO(CScheduleCalendarMonthlyCreationParamsDto, time, weekDayNumber, dayOfWeek, months)
};

struct CScheduleCalendarMonthlyOnDayCreationParamsDto {
    Object<CScheduleTimeDto> time;
    UInt32 dayOfMonth;
    Vector<Boolean> months;
    AGENTCLIENTLIB_DTO(CScheduleCalendarMonthlyOnDayCreationParamsDto, time, dayOfMonth, months)
};

}  // namespace agentclientlib::internal::dto
