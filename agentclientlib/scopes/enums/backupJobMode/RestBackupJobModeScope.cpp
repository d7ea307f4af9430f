/*
 * Defines CRestBackupJobModeScope from its call rows: a constructor, a destructor and one GET
 * method per row, converting through CBackupJobModeDataConv.
 */
#include "agentclientlib/scopes/enums/backupJobMode/RestBackupJobModeScope.h"

#include "agentclientlib/scopes/enums/backupJobMode/internal/BackupJobModeDataConv.h"
#include "scopes/enums/internal/EnumScopeEngine.h"

namespace agentclientlib {

AGENTCLIENTLIB_DEFINE_ENUM_SCOPE(CRestBackupJobModeScope, internal::CBackupJobModeDataConv,
                                 AGENTCLIENTLIB_BACKUP_JOB_MODE_SCOPE_CALLS)

}  // namespace agentclientlib
