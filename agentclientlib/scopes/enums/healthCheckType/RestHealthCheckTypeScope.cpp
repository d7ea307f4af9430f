/*
 * Defines CRestHealthCheckTypeScope from its call rows: a constructor, a destructor and one GET
 * method per row, with values converted through CHealthCheckTypeDataConv.
 */
#include "agentclientlib/scopes/enums/healthCheckType/RestHealthCheckTypeScope.h"

#include "agentclientlib/scopes/enums/healthCheckType/internal/HealthCheckTypeDataConv.h"
#include "scopes/enums/internal/EnumScopeEngine.h"

namespace agentclientlib {

AGENTCLIENTLIB_DEFINE_ENUM_SCOPE(CRestHealthCheckTypeScope, internal::CHealthCheckTypeDataConv,
                                 AGENTCLIENTLIB_HEALTH_CHECK_TYPE_SCOPE_CALLS)

}  // namespace agentclientlib
