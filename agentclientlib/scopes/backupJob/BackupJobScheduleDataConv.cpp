// The schedule, GFS, health-check and retention conversions of CBackupJobDataConv.

#include <stdexcept>
#include <string>

#include "internal/CommonDataConv.h"
#include "internal/DataConvHelpers.h"
#include "scopes/backupJob/BackupJobDataConv.h"
#include "scopes/backupJob/JobConvHelpers.h"
#include "scopes/enums/EnumDataConvs.h"

namespace agentclientlib::internal {

namespace {

// The exact flag counts a calendar must carry. They are checked when reading and when writing, so
// a list of 6 or 8 day flags fails either way.
constexpr std::size_t kDaysInWeek = 7;
constexpr std::size_t kMonthsInYear = 12;

// Only an exact match passes. For example, size 13 against 12 throws "Input vector size [13] !=
// required size [12].".
void CheckFlagCount(std::size_t size, std::size_t requiredSize) {
    if (size != requiredSize)
        throw std::runtime_error("Input vector size [" + std::to_string(size) + "] != required size [" +
                                 std::to_string(requiredSize) + "].");
}

// The count is checked before the list is built. The record-to-wire direction therefore rejects a
// wrong count, even though ToDtoBoolVector on its own accepts any length.
dto::Vector<dto::Boolean> ToDtoFlags(const std::vector<bool>& flags, std::size_t requiredSize) {
    CheckFlagCount(flags.size(), requiredSize);
    return ToDtoBoolVector(flags);
}

// The three GFS parts share one shape: a flag, a keep count and a day, week or month.
template <class R, class D, class P, class W>
struct SGfsPartFields {
    // keep and keepDto point at the count members of the record and the wire object. when and
    // whenDto point at the day, week or month members. fromDto and toDto are the enum converters
    // between the record type P and the wire enum W.
    std::int32_t R::*keep;
    dto::Int32 D::*keepDto;
    P R::*when;
    dto::Enum<W> D::*whenDto;
    P (*fromDto)(const dto::Enum<W>&);
    dto::Enum<W> (*toDto)(P);
};

// Spelled out for compilers without deduction from an aggregate's initialiser (clang 14).
template <class R, class D, class P, class W>
SGfsPartFields(std::int32_t R::*, dto::Int32 D::*, P R::*, dto::Enum<W> D::*, P (*)(const dto::Enum<W>&),
               dto::Enum<W> (*)(P)) -> SGfsPartFields<R, D, P, W>;

// Each table binds one GFS part's members and converters. The templates below deduce R, D, P and W
// from it, so each public overload only picks its table.
constexpr SGfsPartFields kWeekly{&SGfsWeeklyInfo::keepBackupsForNumberOfWeeks,
                                 &dto::CGfsWeeklyInfoDto::keepBackupsForNumberOfWeeks,
                                 &SGfsWeeklyInfo::dayOfWeek,
                                 &dto::CGfsWeeklyInfoDto::dayOfWeek,
                                 &CDayOfWeekDataConv::FromDto,
                                 &CDayOfWeekDataConv::ToDto};
constexpr SGfsPartFields kMonthly{&SGfsMonthlyInfo::keepBackupsForNumberOfMonths,
                                  &dto::CGfsMonthlyInfoDto::keepBackupsForNumberOfMonths,
                                  &SGfsMonthlyInfo::sennightOfMonth,
                                  &dto::CGfsMonthlyInfoDto::sennightOfMonth,
                                  &CSennightOfMonthDataConv::FromDto,
                                  &CSennightOfMonthDataConv::ToDto};
constexpr SGfsPartFields kYearly{&SGfsYearlyInfo::keepBackupsForNumberOfYears,
                                 &dto::CGfsYearlyInfoDto::keepBackupsForNumberOfYears,
                                 &SGfsYearlyInfo::month,
                                 &dto::CGfsYearlyInfoDto::month,
                                 &CMonthDataConv::FromDto,
                                 &CMonthDataConv::ToDto};

template <class R, class D, class P, class W>
std::shared_ptr<R> GfsPartFromDto(const dto::Object<D>& dto, const SGfsPartFields<R, D, P, W>& fields) {
    // A null wire object gives an empty pointer. Otherwise isEnabled reads null as false and the
    // count reads null as 0. The enum goes through the part's converter, whose failure propagates
    // and drops the half-built part.
    if (!dto) return nullptr;
    auto part = std::make_shared<R>();
    part->isEnabled = CCommonDataConv::GetBool(dto->isEnabled);
    (*part).*fields.keep = ValueOrZero((*dto).*fields.keepDto);
    (*part).*fields.when = fields.fromDto((*dto).*fields.whenDto);
    return part;
}

template <class R, class D, class P, class W>
dto::Object<D> GfsPartToDto(const R& part, const SGfsPartFields<R, D, P, W>& fields) {
    // Always a new object with every member set: the count is copied as it is and the enum goes
    // through toDto.
    auto dto = std::make_shared<D>();
    dto->isEnabled = CCommonDataConv::ToDtoBoolean(part.isEnabled);
    (*dto).*fields.keepDto = part.*fields.keep;
    (*dto).*fields.whenDto = fields.toDto(part.*fields.when);
    return dto;
}

template <class R, class D>
dto::Object<D> OptionalToDto(const std::shared_ptr<R>& part) {
    // An empty record pointer gives a null wire member instead of failing. D cannot be deduced
    // from the argument, so each call names both R and D. Overload resolution on *part then picks
    // the matching ToDto.
    return part ? CBackupJobDataConv::ToDto(*part) : nullptr;
}

}  // namespace

std::vector<bool> FromDtoBoolVector(const dto::Vector<dto::Boolean>& list, std::size_t requiredSize,
                                    const std::function<bool(const dto::Boolean&)>& readElement) {
    // With the sizes used here (7 and 12), a null list fails the check before the loop
    // dereferences it.
    CheckFlagCount(list ? list->size() : 0, requiredSize);
    std::vector<bool> flags;
    // The count is already known to equal requiredSize, so one reservation covers every push.
    flags.reserve(requiredSize);
    // Each element goes through readElement. With GetBool, a null flag becomes false, so a list of
    // 7 nulls reads as 7 false days.
    for (const dto::Boolean& flag : *list) flags.push_back(readElement(flag));
    return flags;
}

dto::Vector<dto::Boolean> ToDtoBoolVector(const std::vector<bool>& flags) {
    return ToDtoList<dto::Boolean>(flags, &CCommonDataConv::ToDtoBoolean);
}

std::shared_ptr<SScheduleTimeInfo> CBackupJobDataConv::FromDto(const dto::Object<dto::CScheduleTimeDto>& dto) {
    if (!dto) return nullptr;
    auto time = std::make_shared<SScheduleTimeInfo>();
    time->hours = ValueOrZero(dto->hours);
    time->minutes = ValueOrZero(dto->minutes);
    return time;
}

std::shared_ptr<SCalendarInfo> CBackupJobDataConv::FromDto(const dto::Object<dto::CCalendarInfoDto>& dto) {
    if (!dto) return nullptr;
    auto calendar = std::make_shared<SCalendarInfo>();
    // The steps run in a fixed order: type, time, days, months, week-day number and day of month.
    // The first failing step decides the error.
    calendar->type = CScheduleTypeDataConv::FromDtoWithUnknownValue(dto->type);
    // This calls the schedule-time overload, so a null time stays an empty pointer rather than
    // throwing.
    calendar->time = FromDto(dto->time);
    calendar->days = FromDtoBoolVector(dto->days, kDaysInWeek, &CCommonDataConv::GetBool);
    calendar->months = FromDtoBoolVector(dto->months, kMonthsInYear, &CCommonDataConv::GetBool);
    calendar->weekDayNumber = CWeekDayNumberDataConv::FromDto(dto->weekDayNumber);
    calendar->dayOfMonth = ValueOrZero(dto->dayOfMonth);
    return calendar;
}

std::shared_ptr<SActiveFullScheduleInfo> CBackupJobDataConv::FromDto(
    const dto::Object<dto::CActiveFullScheduleInfoDto>& dto) {
    if (!dto) return nullptr;
    auto schedule = std::make_shared<SActiveFullScheduleInfo>();
    schedule->isEnabled = CCommonDataConv::GetBool(dto->isEnabled);
    // A null calendar makes FromDto return an empty pointer, which GetValueOrThrow turns into the
    // "Can't get value from nullptr pointer" error. The record built so far is then dropped.
    schedule->calendar = GetValueOrThrow(FromDto(dto->calendar));
    return schedule;
}

std::shared_ptr<SScheduleInfo> CBackupJobDataConv::FromDto(const dto::Object<dto::CScheduleInfoDto>& dto) {
    if (!dto) return nullptr;
    auto schedule = std::make_shared<SScheduleInfo>();
    schedule->isEnabled = CCommonDataConv::GetBool(dto->isEnabled);
    schedule->calendar = GetValueOrThrow(FromDto(dto->calendar));
    // The active-full schedule is required too, and its own calendar is required inside it. A
    // schedule therefore needs two calendars to read.
    schedule->activeFullSchedule = GetValueOrThrow(FromDto(dto->activeFullSchedule));
    return schedule;
}

std::shared_ptr<SHealthCheckInfo> CBackupJobDataConv::FromDto(const dto::Object<dto::CHealthCheckInfoDto>& dto) {
    if (!dto) return nullptr;
    auto healthCheck = std::make_shared<SHealthCheckInfo>();
    healthCheck->type = CHealthCheckTypeDataConv::FromDto(dto->type);
    // No branch on the type, so a Disabled health check without a calendar still fails.
    healthCheck->calendar = GetValueOrThrow(FromDto(dto->calendar));
    return healthCheck;
}

std::shared_ptr<SGfsWeeklyInfo> CBackupJobDataConv::FromDto(const dto::Object<dto::CGfsWeeklyInfoDto>& dto) {
    return GfsPartFromDto(dto, kWeekly);
}

std::shared_ptr<SGfsMonthlyInfo> CBackupJobDataConv::FromDto(const dto::Object<dto::CGfsMonthlyInfoDto>& dto) {
    return GfsPartFromDto(dto, kMonthly);
}

std::shared_ptr<SGfsYearlyInfo> CBackupJobDataConv::FromDto(const dto::Object<dto::CGfsYearlyInfoDto>& dto) {
    return GfsPartFromDto(dto, kYearly);
}

std::shared_ptr<SGfsConfig> CBackupJobDataConv::FromDto(const dto::Object<dto::CGfsConfigDto>& dto) {
    if (!dto) return nullptr;
    auto gfs = std::make_shared<SGfsConfig>();
    gfs->isEnabled = CCommonDataConv::GetBool(dto->isEnabled);
    // Unlike the schedule members, the GFS parts are not wrapped in GetValueOrThrow. A missing
    // part leaves an empty pointer, and the config still reads.
    gfs->gfsWeeklyInfo = FromDto(dto->gfsWeeklyInfo);
    gfs->gfsMonthlyInfo = FromDto(dto->gfsMonthlyInfo);
    gfs->gfsYearlyInfo = FromDto(dto->gfsYearlyInfo);
    return gfs;
}

std::shared_ptr<SRetentionInfo> CBackupJobDataConv::FromDto(const dto::Object<dto::CRetentionInfoDto>& dto) {
    if (!dto) return nullptr;
    auto retention = std::make_shared<SRetentionInfo>();
    // PtrFromOpt keeps "unset" distinct from 0. A null retainDays gives an empty pointer, while 30
    // gives a pointer to 30.
    retention->restorePointsCount = PtrFromOpt(dto->restorePointsCount);
    retention->retainDays = PtrFromOpt(dto->retainDays);
    return retention;
}

dto::Object<dto::CScheduleTimeDto> CBackupJobDataConv::ToDto(const SScheduleTimeInfo& time) {
    auto dto = std::make_shared<dto::CScheduleTimeDto>();
    dto->hours = time.hours;
    dto->minutes = time.minutes;
    return dto;
}

dto::Object<dto::CCalendarInfoDto> CBackupJobDataConv::ToDto(const SCalendarInfo& calendar) {
    auto dto = std::make_shared<dto::CCalendarInfoDto>();
    // Writing follows the same order as reading, so the type converter fails before the flag
    // counts are checked.
    dto->type = CScheduleTypeDataConv::ToDtoWithUnknownValue(calendar.type);
    // An empty time pointer writes a null time; the reader accepts that back.
    dto->time = OptionalToDto<SScheduleTimeInfo, dto::CScheduleTimeDto>(calendar.time);
    // The count check runs on write as well. A record with 8 day flags throws here instead of
    // sending a list the reader would reject.
    dto->days = ToDtoFlags(calendar.days, kDaysInWeek);
    dto->months = ToDtoFlags(calendar.months, kMonthsInYear);
    dto->weekDayNumber = CWeekDayNumberDataConv::ToDto(calendar.weekDayNumber);
    dto->dayOfMonth = calendar.dayOfMonth;
    return dto;
}

dto::Object<dto::CActiveFullScheduleInfoDto> CBackupJobDataConv::ToDto(const SActiveFullScheduleInfo& schedule) {
    auto dto = std::make_shared<dto::CActiveFullScheduleInfoDto>();
    dto->isEnabled = CCommonDataConv::ToDtoBoolean(schedule.isEnabled);
    // The calendar is written unconditionally, matching the reader, which requires it.
    dto->calendar = ToDto(schedule.calendar);
    return dto;
}

dto::Object<dto::CScheduleInfoDto> CBackupJobDataConv::ToDto(const SScheduleInfo& schedule) {
    auto dto = std::make_shared<dto::CScheduleInfoDto>();
    dto->isEnabled = CCommonDataConv::ToDtoBoolean(schedule.isEnabled);
    dto->calendar = ToDto(schedule.calendar);
    dto->activeFullSchedule = ToDto(schedule.activeFullSchedule);
    return dto;
}

dto::Object<dto::CHealthCheckInfoDto> CBackupJobDataConv::ToDto(const SHealthCheckInfo& healthCheck) {
    auto dto = std::make_shared<dto::CHealthCheckInfoDto>();
    dto->type = CHealthCheckTypeDataConv::ToDto(healthCheck.type);
    // The calendar is written whatever the type, so a Disabled health check still carries one.
    dto->calendar = ToDto(healthCheck.calendar);
    return dto;
}

dto::Object<dto::CGfsWeeklyInfoDto> CBackupJobDataConv::ToDto(const SGfsWeeklyInfo& weekly) {
    return GfsPartToDto(weekly, kWeekly);
}

dto::Object<dto::CGfsMonthlyInfoDto> CBackupJobDataConv::ToDto(const SGfsMonthlyInfo& monthly) {
    return GfsPartToDto(monthly, kMonthly);
}

dto::Object<dto::CGfsYearlyInfoDto> CBackupJobDataConv::ToDto(const SGfsYearlyInfo& yearly) {
    return GfsPartToDto(yearly, kYearly);
}

dto::Object<dto::CGfsConfigDto> CBackupJobDataConv::ToDto(const SGfsConfig& gfs) {
    auto dto = std::make_shared<dto::CGfsConfigDto>();
    dto->isEnabled = CCommonDataConv::ToDtoBoolean(gfs.isEnabled);
    // Each absent part is written as null, and FromDto reads that back as an empty pointer.
    dto->gfsWeeklyInfo = OptionalToDto<SGfsWeeklyInfo, dto::CGfsWeeklyInfoDto>(gfs.gfsWeeklyInfo);
    dto->gfsMonthlyInfo = OptionalToDto<SGfsMonthlyInfo, dto::CGfsMonthlyInfoDto>(gfs.gfsMonthlyInfo);
    dto->gfsYearlyInfo = OptionalToDto<SGfsYearlyInfo, dto::CGfsYearlyInfoDto>(gfs.gfsYearlyInfo);
    return dto;
}

dto::Object<dto::CRetentionInfoDto> CBackupJobDataConv::ToDto(const SRetentionInfo& retention) {
    auto dto = std::make_shared<dto::CRetentionInfoDto>();
    // An empty pointer becomes an unset optional and a set one is copied in. A round trip
    // therefore keeps the difference between unset and 0.
    dto->restorePointsCount = OptFromPtr(retention.restorePointsCount);
    dto->retainDays = OptFromPtr(retention.retainDays);
    return dto;
}

}  // namespace agentclientlib::internal
