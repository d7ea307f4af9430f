/*
 * Defines CRestOwnershipTypeScope from the OwnershipType call rows, converting values through
 * COwnershipTypeDataConv.
 */
#include "agentclientlib/scopes/enums/EnumScopes.h"

#include "scopes/enums/EnumDataConvs.h"
#include "scopes/enums/EnumScopeEngine.h"

namespace agentclientlib {

AGENTCLIENTLIB_DEFINE_ENUM_SCOPE(CRestOwnershipTypeScope, internal::COwnershipTypeDataConv,
                                 AGENTCLIENTLIB_ENUM_SCOPE_CALLS_OwnershipType)

}  // namespace agentclientlib
