/*
 * Defines CRestWeekDayNumberScope from its call rows: a constructor, a destructor and one GET
 * method per row, converting through CWeekDayNumberDataConv.
 */
#include "agentclientlib/scopes/enums/weekDayNumber/RestWeekDayNumberScope.h"

#include "agentclientlib/scopes/enums/weekDayNumber/internal/WeekDayNumberDataConv.h"
#include "scopes/enums/internal/EnumScopeEngine.h"

namespace agentclientlib {

AGENTCLIENTLIB_DEFINE_ENUM_SCOPE(CRestWeekDayNumberScope, internal::CWeekDayNumberDataConv,
                                 AGENTCLIENTLIB_WEEK_DAY_NUMBER_SCOPE_CALLS)

}  // namespace agentclientlib
