#pragma once

#include "agentclientlib/scopes/enums/RestEnumScope.h"
#include "agentclientlib/types/RestEnums.h"

// The backup agent's long and short texts of a day of the week, the day a text names, and
// the lists of all long and short texts (a null element as "").
#define AGENTCLIENTLIB_DAY_OF_WEEK_SCOPE_CALLS(CALL)                                 \
    CALL(ToLongStr, "/enums/day-of-week/{}/to-long-str", ENUM, STRING, TWIN)         \
    CALL(ToShortStr, "/enums/day-of-week/{}/to-short-str", ENUM, STRING, TWIN)       \
    CALL(FromStr, "/enums/day-of-week/{}/from-str", TEXT, ENUM, TWIN)                \
    CALL(GetLongStrSet, "/enums/day-of-week/long-str-set", NONE, STRINGS, NO_TWIN)   \
    CALL(GetShortStrSet, "/enums/day-of-week/short-str-set", NONE, STRINGS, NO_TWIN)

namespace agentclientlib {

class CRestDayOfWeekScope : public CRestEnumScope {
    AGENTCLIENTLIB_ENUM_SCOPE_MEMBERS(CRestDayOfWeekScope, EDayOfWeek, AGENTCLIENTLIB_DAY_OF_WEEK_SCOPE_CALLS)
};

}  // namespace agentclientlib
