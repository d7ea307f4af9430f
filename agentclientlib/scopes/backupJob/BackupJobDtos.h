/*
 * Plain wire structs that the backup job conversions read and fill. Nested records are held as
 * Object pointers: a schedule reaches its calendar and active-full schedule, a calendar reaches
 * its time, and the GFS config reaches its weekly, monthly and yearly parts. Any of these can be
 * null on the wire; whether that is allowed depends on the conversion. The conversions read a null
 * scalar as 0 or false. The isEnabled flags, the health check type and the short information and
 * start result defaults begin set rather than null.
 */
#pragma once

// The JSON bodies of the generic backup job endpoints: schedules and their calendars,
// GFS retention, health checks, the job's short information, the start answer and
// validation messages.

#include <string>

#include "internal/dto/CommonDtos.h"
#include "internal/dto/RestEnumsDto.h"

namespace agentclientlib::internal::dto {

// A time of day, or the interval of a periodic calendar.
struct CScheduleTimeDto {
    // A null hour or minute reads as 0 through ValueOrZero; the record-to-wire direction writes
    // both.
    UInt8 hours;
    UInt8 minutes;
    AGENTCLIENTLIB_DTO(CScheduleTimeDto, hours, minutes)
};

// "days": 7 flags, Sunday first; "months": 12 flags, January first.
struct CCalendarInfoDto {
    // Optional: a null time becomes an empty pointer in the record, and an empty pointer is
    // written back as null.
    Object<CScheduleTimeDto> time;
    Enum<EScheduleTypeDto> type;
    // Reading and writing both demand exactly 7 day flags and 12 month flags. A null list counts
    // as 0, so it fails with "Input vector size [0] != required size [7].".
    Vector<Boolean> days;
    Vector<Boolean> months;
    Enum<EWeekDayNumberDto> weekDayNumber;
    UInt32 dayOfMonth;
    AGENTCLIENTLIB_DTO(CCalendarInfoDto, time, type, days, months, weekDayNumber, dayOfMonth)
};

struct CActiveFullScheduleInfoDto {
    Boolean isEnabled = false;
    // Required when reading: a null calendar makes the conversion fail through GetValueOrThrow.
    Object<CCalendarInfoDto> calendar;
    AGENTCLIENTLIB_DTO(CActiveFullScheduleInfoDto, isEnabled, calendar)
};

struct CScheduleInfoDto {
    Boolean isEnabled = false;
    Object<CCalendarInfoDto> calendar;
    // Also required, and read after the calendar, so a missing calendar is reported first.
    Object<CActiveFullScheduleInfoDto> activeFullSchedule;
    AGENTCLIENTLIB_DTO(CScheduleInfoDto, isEnabled, calendar, activeFullSchedule)
};

struct CGfsWeeklyInfoDto {
    Boolean isEnabled = false;
    Int32 keepBackupsForNumberOfWeeks;
    Enum<EDayOfWeekDto> dayOfWeek;
    AGENTCLIENTLIB_DTO(CGfsWeeklyInfoDto, isEnabled, keepBackupsForNumberOfWeeks, dayOfWeek)
};

struct CGfsMonthlyInfoDto {
    Boolean isEnabled = false;
    Int32 keepBackupsForNumberOfMonths;
    Enum<ESennightOfMonthDto> sennightOfMonth;
    AGENTCLIENTLIB_DTO(CGfsMonthlyInfoDto, isEnabled, keepBackupsForNumberOfMonths, sennightOfMonth)
};

struct CGfsYearlyInfoDto {
    Boolean isEnabled = false;
    Int32 keepBackupsForNumberOfYears;
    Enum<EMonthDto> month;
    AGENTCLIENTLIB_DTO(CGfsYearlyInfoDto, isEnabled, keepBackupsForNumberOfYears, month)
};

struct CGfsConfigDto {
    Boolean isEnabled = false;
    // Each part is optional in both directions: null reads as an empty pointer with no error.
    Object<CGfsWeeklyInfoDto> gfsWeeklyInfo;
    Object<CGfsMonthlyInfoDto> gfsMonthlyInfo;
    Object<CGfsYearlyInfoDto> gfsYearlyInfo;
    AGENTCLIENTLIB_DTO(CGfsConfigDto, isEnabled, gfsWeeklyInfo, gfsMonthlyInfo, gfsYearlyInfo)
};

struct CHealthCheckInfoDto {
    Enum<EHealthCheckTypeDto> type = EHealthCheckTypeDto::Disabled;
    // Required even when the type is Disabled, because the reader does not look at the type before
    // demanding it.
    Object<CCalendarInfoDto> calendar;
    AGENTCLIENTLIB_DTO(CHealthCheckInfoDto, type, calendar)
};

struct CBackupJobShortInfoDto {
    Object<CUuidDto> id;
    String name = std::string();
    Object<CUuidDto> repoId;
    Enum<EBackupJobModeDto> mode = EBackupJobModeDto::Unknown;
    String displayMode = std::string();
    Int64 creationTimeUtc;
    AGENTCLIENTLIB_DTO(CBackupJobShortInfoDto, id, name, repoId, mode, displayMode, creationTimeUtc)
};

struct CJobStartResultDto {
    Object<CUuidDto> sessionId;
    Enum<EStartJobResultDto> result = EStartJobResultDto::Unknown;
    AGENTCLIENTLIB_DTO(CJobStartResultDto, sessionId, result)
};

struct CBackupJobValidationResultDto {
    String info;
    String warn;
    Object<CRestServerErrorDto> error;
    AGENTCLIENTLIB_DTO(CBackupJobValidationResultDto, info, warn, error)
};

}  // namespace agentclientlib::internal::dto
