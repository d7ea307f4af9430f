#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "agentclientlib/scopes/RestScope.h"
#include "agentclientlib/types/BackupJobScheduleInfo.h"
#include "agentclientlib/types/RestEnums.h"

namespace agentclientlib {

// Calendars built by the backup agent from a few parameters (sent as a GET body). The
// flag lists are sent as given, whatever their length.
class CRestScheduleHelperScope : public CRestScope {
public:
    explicit CRestScheduleHelperScope(std::shared_ptr<internal::CRestClientData> clientData);
    ~CRestScheduleHelperScope() override;

    SCalendarInfo CreateCalendarWeekly(const std::shared_ptr<SScheduleTimeInfo>& time,
                                       const std::vector<bool>& daysOfWeek);
    SCalendarInfo CreateCalendarMonthly(const std::shared_ptr<SScheduleTimeInfo>& time, EWeekDayNumber weekDayNumber,
                                        EDayOfWeek dayOfWeek, const std::vector<bool>& months);
    SCalendarInfo CreateCalendarMonthlyOnDay(const std::shared_ptr<SScheduleTimeInfo>& time, std::uint32_t dayOfMonth,
                                             const std::vector<bool>& months);
    SCalendarInfo CreateCalendarPeriodically(const SScheduleTimeInfo& time);
    SCalendarInfo CreateCalendarContinuously();

private:
};

}  // namespace agentclientlib
