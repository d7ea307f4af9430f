#include "agentclientlib/scopes/enums/month/RestMonthScope.h"

#include "agentclientlib/scopes/enums/month/internal/MonthDataConv.h"
#include "scopes/enums/internal/EnumScopeEngine.h"

namespace agentclientlib {

AGENTCLIENTLIB_DEFINE_ENUM_SCOPE(CRestMonthScope, internal::CMonthDataConv,
                                 AGENTCLIENTLIB_MONTH_SCOPE_CALLS)

}  // namespace agentclientlib
