/*
 * Defines CRestGfsFlagTypeScope from its call rows: a constructor, a destructor and one GET method
 * per row, converting through CGfsFlagTypeDataConv.
 */
#include "agentclientlib/scopes/enums/gfsFlagType/RestGfsFlagTypeScope.h"

#include "agentclientlib/scopes/enums/gfsFlagType/internal/GfsFlagTypeDataConv.h"
#include "scopes/enums/internal/EnumScopeEngine.h"

namespace agentclientlib {

AGENTCLIENTLIB_DEFINE_ENUM_SCOPE(CRestGfsFlagTypeScope, internal::CGfsFlagTypeDataConv,
                                 AGENTCLIENTLIB_GFS_FLAG_TYPE_SCOPE_CALLS)

}  // namespace agentclientlib
