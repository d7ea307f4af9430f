#pragma once

#include "agentclientlib/scopes/enums/RestEnumScope.h"
#include "agentclientlib/types/RestEnums.h"

// The backup agent's text of a schedule type, and the type a text names. The unknown type
// travels as the wire member "_number", both ways.
#define AGENTCLIENTLIB_SCHEDULE_TYPE_SCOPE_CALLS(CALL)                  \
    CALL(ToStr, "/enums/schedule-type/{}/to-str", ENUM, STRING, TWIN)   \
    CALL(FromStr, "/enums/schedule-type/{}/from-str", TEXT, ENUM, TWIN)

namespace agentclientlib {

class CRestScheduleTypeScope : public CRestEnumScope {
    AGENTCLIENTLIB_ENUM_SCOPE_MEMBERS(CRestScheduleTypeScope, EScheduleType,
                                      AGENTCLIENTLIB_SCHEDULE_TYPE_SCOPE_CALLS)
};

}  // namespace agentclientlib
