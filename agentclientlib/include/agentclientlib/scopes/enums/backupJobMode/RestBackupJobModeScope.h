#pragma once

#include "agentclientlib/scopes/enums/RestEnumScope.h"
#include "agentclientlib/types/RestEnums.h"

// The backup agent's text of a backup job mode, and the mode a text names.
#define AGENTCLIENTLIB_BACKUP_JOB_MODE_SCOPE_CALLS(CALL)                  \
    CALL(ToStr, "/enums/backup-job-mode/{}/to-str", ENUM, STRING, TWIN)   \
    CALL(FromStr, "/enums/backup-job-mode/{}/from-str", TEXT, ENUM, TWIN)

namespace agentclientlib {

class CRestBackupJobModeScope : public CRestEnumScope {
    AGENTCLIENTLIB_ENUM_SCOPE_MEMBERS(CRestBackupJobModeScope, EBackupJobMode,
                                      AGENTCLIENTLIB_BACKUP_JOB_MODE_SCOPE_CALLS)
};

}  // namespace agentclientlib
