/*
 * Declares the ownership-mode scope by expanding the shared enum-scope macro over a one-entry call
 * list: a mode's friendly name, with the mode in the path.
 */
#pragma once

#include "agentclientlib/scopes/enums/RestEnumScope.h"
#include "agentclientlib/types/OwnershipEnums.h"

// The backup agent's friendly name of an ownership mode.
#define AGENTCLIENTLIB_OWNERSHIP_MODE_SCOPE_CALLS(CALL)                                    \
    CALL(GetFriendlyName, "/enums/ownership-mode/{}/friendly-name", ENUM, STRING, NO_TWIN)

namespace agentclientlib {

class CRestOwnershipModeScope : public CRestEnumScope {
    // Unlike ownership types, modes have no ToStr or FromStr here, so there is no text round trip.
    AGENTCLIENTLIB_ENUM_SCOPE_MEMBERS(CRestOwnershipModeScope, EOwnershipMode,
                                      AGENTCLIENTLIB_OWNERSHIP_MODE_SCOPE_CALLS)
};

}  // namespace agentclientlib
