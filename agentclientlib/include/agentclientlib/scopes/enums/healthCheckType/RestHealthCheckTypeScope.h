#pragma once

#include "agentclientlib/scopes/enums/RestEnumScope.h"
#include "agentclientlib/types/RestEnums.h"

// The backup agent's text of a health-check type, and the type a text names.
#define AGENTCLIENTLIB_HEALTH_CHECK_TYPE_SCOPE_CALLS(CALL)                  \
    CALL(ToStr, "/enums/health-check-type/{}/to-str", ENUM, STRING, TWIN)   \
    CALL(FromStr, "/enums/health-check-type/{}/from-str", TEXT, ENUM, TWIN)

namespace agentclientlib {

class CRestHealthCheckTypeScope : public CRestEnumScope {
    AGENTCLIENTLIB_ENUM_SCOPE_MEMBERS(CRestHealthCheckTypeScope, EHealthCheckType,
                                      AGENTCLIENTLIB_HEALTH_CHECK_TYPE_SCOPE_CALLS)
};

}  // namespace agentclientlib
