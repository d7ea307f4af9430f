/*
 * Defines CRestDayOfWeekScope from its call rows: a constructor, a destructor and one GET method
 * per row, converting through CDayOfWeekDataConv.
 */
#include "agentclientlib/scopes/enums/dayOfWeek/RestDayOfWeekScope.h"

#include "agentclientlib/scopes/enums/dayOfWeek/internal/DayOfWeekDataConv.h"
#include "scopes/enums/internal/EnumScopeEngine.h"

namespace agentclientlib {

AGENTCLIENTLIB_DEFINE_ENUM_SCOPE(CRestDayOfWeekScope, internal::CDayOfWeekDataConv,
                                 AGENTCLIENTLIB_DAY_OF_WEEK_SCOPE_CALLS)

}  // namespace agentclientlib
