#pragma once

#include "agentclientlib/scopes/enums/RestEnumScope.h"
#include "agentclientlib/types/RestEnums.h"

// The backup agent's long text of a week of the month, the week a text names, and the list of
// all long texts (a null element as ""). Weeks have no short texts.
#define AGENTCLIENTLIB_SENNIGHT_OF_MONTH_SCOPE_CALLS(CALL)                               \
    CALL(ToLongStr, "/enums/sennight-of-month/{}/to-long-str", ENUM, STRING, TWIN)       \
    CALL(FromStr, "/enums/sennight-of-month/{}/from-str", TEXT, ENUM, TWIN)              \
    CALL(GetLongStrSet, "/enums/sennight-of-month/long-str-set", NONE, STRINGS, NO_TWIN)

namespace agentclientlib {

class CRestSennightOfMonthScope : public CRestEnumScope {
    AGENTCLIENTLIB_ENUM_SCOPE_MEMBERS(CRestSennightOfMonthScope, ESennightOfMonth,
                                      AGENTCLIENTLIB_SENNIGHT_OF_MONTH_SCOPE_CALLS)
};

}  // namespace agentclientlib
