/*
 * Defines CRestOwnershipModeScope from its call rows: a constructor, a destructor and one GET
 * method per row, converting through COwnershipModeDataConv.
 */
#include "agentclientlib/scopes/enums/ownershipMode/RestOwnershipModeScope.h"

#include "agentclientlib/scopes/enums/ownershipMode/internal/OwnershipModeDataConv.h"
#include "scopes/enums/internal/EnumScopeEngine.h"

namespace agentclientlib {

AGENTCLIENTLIB_DEFINE_ENUM_SCOPE(CRestOwnershipModeScope, internal::COwnershipModeDataConv,
                                 AGENTCLIENTLIB_OWNERSHIP_MODE_SCOPE_CALLS)

}  // namespace agentclientlib
