/*
 * Defines CRestStartJobResultScope from its call rows: a constructor, a destructor and one GET
 * method per row, converting through CStartJobResultDataConv.
 */
#include "agentclientlib/scopes/enums/startJobResult/RestStartJobResultScope.h"

#include "agentclientlib/scopes/enums/startJobResult/internal/StartJobResultDataConv.h"
#include "scopes/enums/internal/EnumScopeEngine.h"

namespace agentclientlib {

AGENTCLIENTLIB_DEFINE_ENUM_SCOPE(CRestStartJobResultScope, internal::CStartJobResultDataConv,
                                 AGENTCLIENTLIB_START_JOB_RESULT_SCOPE_CALLS)

}  // namespace agentclientlib
