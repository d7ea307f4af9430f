#include "agentclientlib/scopes/enums/ownershipType/RestOwnershipTypeScope.h"

#include "agentclientlib/scopes/enums/ownershipType/internal/OwnershipTypeDataConv.h"
#include "scopes/enums/internal/EnumScopeEngine.h"

namespace agentclientlib {

AGENTCLIENTLIB_DEFINE_ENUM_SCOPE(CRestOwnershipTypeScope, internal::COwnershipTypeDataConv,
                                 AGENTCLIENTLIB_OWNERSHIP_TYPE_SCOPE_CALLS)

}  // namespace agentclientlib
