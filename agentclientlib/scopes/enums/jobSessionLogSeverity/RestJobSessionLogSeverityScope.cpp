/*
 * Defines CRestJobSessionLogSeverityScope from its call rows: a constructor, a destructor and one
 * GET method per row, with values converted through the matching CJobSessionLogSeverityDataConv.
 */
#include "agentclientlib/scopes/enums/jobSessionLogSeverity/RestJobSessionLogSeverityScope.h"

#include "agentclientlib/scopes/enums/jobSessionLogSeverity/internal/JobSessionLogSeverityDataConv.h"
#include "scopes/enums/internal/EnumScopeEngine.h"

namespace agentclientlib {

AGENTCLIENTLIB_DEFINE_ENUM_SCOPE(CRestJobSessionLogSeverityScope, internal::CJobSessionLogSeverityDataConv,
                                 AGENTCLIENTLIB_JOB_SESSION_LOG_SEVERITY_SCOPE_CALLS)

}  // namespace agentclientlib
