#pragma once

#include "agentclientlib/scopes/enums/RestEnumScope.h"
#include "agentclientlib/types/RestEnums.h"

// The backup agent's display text of a user-profile element (the method is ToStr, the
// path says "to-user-friendly-str").
#define AGENTCLIENTLIB_USER_PROFILE_ELEMENT_SCOPE_CALLS(CALL)                              \
    CALL(ToStr, "/enums/user-profile-element/{}/to-user-friendly-str", ENUM, STRING, TWIN)

namespace agentclientlib {

class CRestUserProfileElementScope : public CRestEnumScope {
    AGENTCLIENTLIB_ENUM_SCOPE_MEMBERS(CRestUserProfileElementScope, EUserProfileElement,
                                      AGENTCLIENTLIB_USER_PROFILE_ELEMENT_SCOPE_CALLS)
};

}  // namespace agentclientlib
