/*
 * Defines CRestDbBackupEncryptionStateScope from its call rows: a constructor, a destructor and
 * one GET method per row, with values converted through CDbBackupEncryptionStateDataConv.
 */
#include "agentclientlib/scopes/enums/dbBackupEncryptionState/RestDbBackupEncryptionStateScope.h"

#include "agentclientlib/scopes/enums/dbBackupEncryptionState/internal/DbBackupEncryptionStateDataConv.h"
#include "scopes/enums/internal/EnumScopeEngine.h"

namespace agentclientlib {

AGENTCLIENTLIB_DEFINE_ENUM_SCOPE(CRestDbBackupEncryptionStateScope, internal::CDbBackupEncryptionStateDataConv,
                                 AGENTCLIENTLIB_DB_BACKUP_ENCRYPTION_STATE_SCOPE_CALLS)

}  // namespace agentclientlib
