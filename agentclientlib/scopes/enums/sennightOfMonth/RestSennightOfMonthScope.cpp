/*
 * Defines CRestSennightOfMonthScope from its call rows: a constructor, a destructor and one GET
 * method per row, with values converted through CSennightOfMonthDataConv.
 */
#include "agentclientlib/scopes/enums/sennightOfMonth/RestSennightOfMonthScope.h"

#include "agentclientlib/scopes/enums/sennightOfMonth/internal/SennightOfMonthDataConv.h"
#include "scopes/enums/internal/EnumScopeEngine.h"

namespace agentclientlib {

AGENTCLIENTLIB_DEFINE_ENUM_SCOPE(CRestSennightOfMonthScope, internal::CSennightOfMonthDataConv,
                                 AGENTCLIENTLIB_SENNIGHT_OF_MONTH_SCOPE_CALLS)

}  // namespace agentclientlib
