/*
 * Defines CRestMonthScope from the Month call rows, converting values through CMonthDataConv.
 */
#include "agentclientlib/scopes/enums/EnumScopes.h"

#include "scopes/enums/EnumDataConvs.h"
#include "scopes/enums/EnumScopeEngine.h"

namespace agentclientlib {

AGENTCLIENTLIB_DEFINE_ENUM_SCOPE(CRestMonthScope, internal::CMonthDataConv, AGENTCLIENTLIB_ENUM_SCOPE_CALLS_Month)

}  // namespace agentclientlib
