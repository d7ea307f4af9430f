/*
 * Asks the agent to build schedule calendars from simpler parameters. Each Create method fills the
 * wire parameters for its pattern and sends them as a JSON body, or no body for the continuous
 * calendar, to its own schedule-helper path. ReadCalendar turns the answer into a calendar value
 * and throws when the answer holds none. The methods share no state beyond the client data given
 * to the constructor.
 */
#include "agentclientlib/scopes/backupJob/scheduleHelper/RestScheduleHelperScope.h"

#include <optional>

#include "http/RestApiClient.h"
#include "internal/DataConvHelpers.h"
#include "scopes/backupJob/BackupJobDataConv.h"
#include "scopes/backupJob/scheduleHelper/ScheduleHelperDtos.h"
#include "scopes/enums/EnumDataConvs.h"

namespace agentclientlib {

using internal::CBackupJobDataConv;
using internal::CRestTarget;
using internal::SRequestBody;
namespace dto = internal::dto;

namespace {

// A null time becomes a null time object inside the parameters rather than an error.
dto::Object<dto::CScheduleTimeDto> TimeToDto(const std::shared_ptr<SScheduleTimeInfo>& time) {
    return time ? CBackupJobDataConv::ToDto(*time) : nullptr;
}

// Every answer is a calendar, and a calendar there must be.
SCalendarInfo ReadCalendar(const internal::CRestApiClient& api, const CRestTarget& target,
                           std::optional<SRequestBody> body) {
    // The request is a GET even when it carries a body, which every Create method here does except
    // CreateCalendarContinuously.
    return internal::GetValueOrThrow(
        CBackupJobDataConv::FromDto(api.CallRead<dto::Object<dto::CCalendarInfoDto>>("GET", target, std::move(body))));
}

}  // namespace

CRestScheduleHelperScope::CRestScheduleHelperScope(std::shared_ptr<internal::CRestClientData> clientData)
    : CRestScope(std::move(clientData)) {}

CRestScheduleHelperScope::~CRestScheduleHelperScope() = default;

SCalendarInfo CRestScheduleHelperScope::CreateCalendarWeekly(const std::shared_ptr<SScheduleTimeInfo>& time,
                                                             const std::vector<bool>& daysOfWeek) {
    auto params = std::make_shared<dto::CScheduleCalendarWeeklyCreationParamsDto>();
    params->time = TimeToDto(time);
    // The days go as a list of booleans in the caller's order.
    params->daysOfWeek = internal::ToDtoBoolVector(daysOfWeek);
    return ReadCalendar(Api(), "/backup-job/schedule-helper/calendar/weekly", SRequestBody::Json(params));
}

SCalendarInfo CRestScheduleHelperScope::CreateCalendarMonthly(const std::shared_ptr<SScheduleTimeInfo>& time,
                                                              EWeekDayNumber weekDayNumber, EDayOfWeek dayOfWeek,
                                                              const std::vector<bool>& months) {
    auto params = std::make_shared<dto::CScheduleCalendarMonthlyCreationParamsDto>();
    params->time = TimeToDto(time);
    // Both enums go through their own enum converters into the wire enums.
    params->weekDayNumber = internal::CWeekDayNumberDataConv::ToDto(weekDayNumber);
    params->dayOfWeek = internal::CDayOfWeekDataConv::ToDto(dayOfWeek);
    params->months = internal::ToDtoBoolVector(months);
    return ReadCalendar(Api(), "/backup-job/schedule-helper/calendar/monthly", SRequestBody::Json(params));
}

SCalendarInfo CRestScheduleHelperScope::CreateCalendarMonthlyOnDay(const std::shared_ptr<SScheduleTimeInfo>& time,
                                                                   std::uint32_t dayOfMonth,
                                                                   const std::vector<bool>& months) {
    auto params = std::make_shared<dto::CScheduleCalendarMonthlyOnDayCreationParamsDto>();
    params->time = TimeToDto(time);
    // The day of the month is sent unchanged, with no range check in this method.
    params->dayOfMonth = dayOfMonth;
    params->months = internal::ToDtoBoolVector(months);
    return ReadCalendar(Api(), "/backup-job/schedule-helper/calendar/monthly-on-day", SRequestBody::Json(params));
}

SCalendarInfo CRestScheduleHelperScope::CreateCalendarPeriodically(const SScheduleTimeInfo& time) {
    // Here the time is taken by reference, not as a pointer, and is sent as the bare time object
    // rather than wrapped in creation parameters.
    return ReadCalendar(Api(), "/backup-job/schedule-helper/calendar/periodically",
                        SRequestBody::Json(CBackupJobDataConv::ToDto(time)));
}

SCalendarInfo CRestScheduleHelperScope::CreateCalendarContinuously() {
    // std::nullopt makes this the one request in the scope that carries no body.
    return ReadCalendar(Api(), "/backup-job/schedule-helper/calendar/continuously", std::nullopt);
}

}  // namespace agentclientlib
