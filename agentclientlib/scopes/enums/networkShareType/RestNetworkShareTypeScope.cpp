/*
 * Defines CRestNetworkShareTypeScope from its call rows: a constructor, a destructor and one GET
 * method per row, with values converted through CNetworkShareTypeDataConv.
 */
#include "agentclientlib/scopes/enums/networkShareType/RestNetworkShareTypeScope.h"

#include "agentclientlib/scopes/enums/networkShareType/internal/NetworkShareTypeDataConv.h"
#include "scopes/enums/internal/EnumScopeEngine.h"

namespace agentclientlib {

AGENTCLIENTLIB_DEFINE_ENUM_SCOPE(CRestNetworkShareTypeScope, internal::CNetworkShareTypeDataConv,
                                 AGENTCLIENTLIB_NETWORK_SHARE_TYPE_SCOPE_CALLS)

}  // namespace agentclientlib
