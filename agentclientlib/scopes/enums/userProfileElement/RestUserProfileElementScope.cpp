/*
 * Defines CRestUserProfileElementScope from its call rows: a constructor, a destructor and one GET
 * method per row, with values converted through CUserProfileElementDataConv.
 */
#include "agentclientlib/scopes/enums/userProfileElement/RestUserProfileElementScope.h"

#include "agentclientlib/scopes/enums/userProfileElement/internal/UserProfileElementDataConv.h"
#include "scopes/enums/internal/EnumScopeEngine.h"

namespace agentclientlib {

AGENTCLIENTLIB_DEFINE_ENUM_SCOPE(CRestUserProfileElementScope, internal::CUserProfileElementDataConv,
                                 AGENTCLIENTLIB_USER_PROFILE_ELEMENT_SCOPE_CALLS)

}  // namespace agentclientlib
