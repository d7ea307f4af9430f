#pragma once

#include "agentclientlib/scopes/enums/RestEnumScope.h"
#include "agentclientlib/types/RestEnums.h"

// The backup agent's long and short texts of a month, the month a text names, and the lists
// of all long and short texts (a null element as "").
#define AGENTCLIENTLIB_MONTH_SCOPE_CALLS(CALL)                                 \
    CALL(ToLongStr, "/enums/month/{}/to-long-str", ENUM, STRING, TWIN)         \
    CALL(ToShortStr, "/enums/month/{}/to-short-str", ENUM, STRING, TWIN)       \
    CALL(FromStr, "/enums/month/{}/from-str", TEXT, ENUM, TWIN)                \
    CALL(GetLongStrSet, "/enums/month/long-str-set", NONE, STRINGS, NO_TWIN)   \
    CALL(GetShortStrSet, "/enums/month/short-str-set", NONE, STRINGS, NO_TWIN)

namespace agentclientlib {

class CRestMonthScope : public CRestEnumScope {
    AGENTCLIENTLIB_ENUM_SCOPE_MEMBERS(CRestMonthScope, EMonth, AGENTCLIENTLIB_MONTH_SCOPE_CALLS)
};

}  // namespace agentclientlib
