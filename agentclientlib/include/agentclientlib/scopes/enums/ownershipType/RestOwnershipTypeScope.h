#pragma once

#include "agentclientlib/scopes/enums/RestEnumScope.h"
#include "agentclientlib/types/OwnershipEnums.h"

// The backup agent's text and friendly name of an ownership type, and the type a text names.
#define AGENTCLIENTLIB_OWNERSHIP_TYPE_SCOPE_CALLS(CALL)                                    \
    CALL(ToStr, "/enums/ownership-type/{}/to-str", ENUM, STRING, TWIN)                     \
    CALL(FromStr, "/enums/ownership-type/{}/from-str", TEXT, ENUM, TWIN)                   \
    CALL(GetFriendlyName, "/enums/ownership-type/{}/friendly-name", ENUM, STRING, NO_TWIN)

namespace agentclientlib {

class CRestOwnershipTypeScope : public CRestEnumScope {
    AGENTCLIENTLIB_ENUM_SCOPE_MEMBERS(CRestOwnershipTypeScope, EOwnershipType,
                                      AGENTCLIENTLIB_OWNERSHIP_TYPE_SCOPE_CALLS)
};

}  // namespace agentclientlib
