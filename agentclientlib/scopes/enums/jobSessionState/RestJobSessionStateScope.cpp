/*
 * Defines CRestJobSessionStateScope from its call rows: a constructor, a destructor and one GET
 * method per row, with values converted through CJobSessionStateDataConv.
 */
#include "agentclientlib/scopes/enums/jobSessionState/RestJobSessionStateScope.h"

#include "agentclientlib/scopes/enums/jobSessionState/internal/JobSessionStateDataConv.h"
#include "scopes/enums/internal/EnumScopeEngine.h"

namespace agentclientlib {

AGENTCLIENTLIB_DEFINE_ENUM_SCOPE(CRestJobSessionStateScope, internal::CJobSessionStateDataConv,
                                 AGENTCLIENTLIB_JOB_SESSION_STATE_SCOPE_CALLS)

}  // namespace agentclientlib
