#pragma once

#include "agentclientlib/scopes/enums/RestEnumScope.h"
#include "agentclientlib/types/RestEnums.h"

// The backup agent's text of a volume backup object type, and the type a text names.
#define AGENTCLIENTLIB_VOLUME_BACKUP_OBJECT_TYPE_SCOPE_CALLS(CALL)                  \
    CALL(ToStr, "/enums/volume-backup-object-type/{}/to-str", ENUM, STRING, TWIN)   \
    CALL(FromStr, "/enums/volume-backup-object-type/{}/from-str", TEXT, ENUM, TWIN)

namespace agentclientlib {

class CRestVolumeBackupObjectTypeScope : public CRestEnumScope {
    AGENTCLIENTLIB_ENUM_SCOPE_MEMBERS(CRestVolumeBackupObjectTypeScope, EVolumeBackupObjectType,
                                      AGENTCLIENTLIB_VOLUME_BACKUP_OBJECT_TYPE_SCOPE_CALLS)
};

}  // namespace agentclientlib
