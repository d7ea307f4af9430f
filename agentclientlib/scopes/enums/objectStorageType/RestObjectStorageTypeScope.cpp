/*
 * Defines CRestObjectStorageTypeScope from its call rows: a constructor, a destructor and one GET
 * method per row, with values converted through CObjectStorageTypeDataConv.
 */
#include "agentclientlib/scopes/enums/objectStorageType/RestObjectStorageTypeScope.h"

#include "agentclientlib/scopes/enums/objectStorageType/internal/ObjectStorageTypeDataConv.h"
#include "scopes/enums/internal/EnumScopeEngine.h"

namespace agentclientlib {

AGENTCLIENTLIB_DEFINE_ENUM_SCOPE(CRestObjectStorageTypeScope, internal::CObjectStorageTypeDataConv,
                                 AGENTCLIENTLIB_OBJECT_STORAGE_TYPE_SCOPE_CALLS)

}  // namespace agentclientlib
