/*
 * Defines CRestVolumeBackupObjectTypeScope from its call rows: a constructor, a destructor and one
 * GET method per row, with values converted through the matching CVolumeBackupObjectTypeDataConv.
 */
#include "agentclientlib/scopes/enums/volumeBackupObjectType/RestVolumeBackupObjectTypeScope.h"

#include "agentclientlib/scopes/enums/volumeBackupObjectType/internal/VolumeBackupObjectTypeDataConv.h"
#include "scopes/enums/internal/EnumScopeEngine.h"

namespace agentclientlib {

AGENTCLIENTLIB_DEFINE_ENUM_SCOPE(CRestVolumeBackupObjectTypeScope, internal::CVolumeBackupObjectTypeDataConv,
                                 AGENTCLIENTLIB_VOLUME_BACKUP_OBJECT_TYPE_SCOPE_CALLS)

}  // namespace agentclientlib
