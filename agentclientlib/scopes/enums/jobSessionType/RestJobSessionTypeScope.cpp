/*
 * Defines CRestJobSessionTypeScope from its call rows: a constructor, a destructor and one GET
 * method per row, converting through CJobSessionTypeDataConv.
 */
#include "agentclientlib/scopes/enums/jobSessionType/RestJobSessionTypeScope.h"

#include "agentclientlib/scopes/enums/jobSessionType/internal/JobSessionTypeDataConv.h"
#include "scopes/enums/internal/EnumScopeEngine.h"

namespace agentclientlib {

AGENTCLIENTLIB_DEFINE_ENUM_SCOPE(CRestJobSessionTypeScope, internal::CJobSessionTypeDataConv,
                                 AGENTCLIENTLIB_JOB_SESSION_TYPE_SCOPE_CALLS)

}  // namespace agentclientlib
