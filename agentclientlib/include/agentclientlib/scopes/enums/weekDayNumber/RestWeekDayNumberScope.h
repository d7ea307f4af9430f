#pragma once

#include "agentclientlib/scopes/enums/RestEnumScope.h"
#include "agentclientlib/types/RestEnums.h"

// The backup agent's text of a week-day number, and the number a text names.
#define AGENTCLIENTLIB_WEEK_DAY_NUMBER_SCOPE_CALLS(CALL)                  \
    CALL(ToStr, "/enums/week-day-number/{}/to-str", ENUM, STRING, TWIN)   \
    CALL(FromStr, "/enums/week-day-number/{}/from-str", TEXT, ENUM, TWIN)

namespace agentclientlib {

class CRestWeekDayNumberScope : public CRestEnumScope {
    AGENTCLIENTLIB_ENUM_SCOPE_MEMBERS(CRestWeekDayNumberScope, EWeekDayNumber,
                                      AGENTCLIENTLIB_WEEK_DAY_NUMBER_SCOPE_CALLS)
};

}  // namespace agentclientlib
