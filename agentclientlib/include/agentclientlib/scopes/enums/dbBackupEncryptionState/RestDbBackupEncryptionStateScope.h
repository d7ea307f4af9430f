#pragma once

#include "agentclientlib/scopes/enums/RestEnumScope.h"
#include "agentclientlib/types/RestEnums.h"

// The backup agent's text of a database backup's encryption state, and the state a text names.
#define AGENTCLIENTLIB_DB_BACKUP_ENCRYPTION_STATE_SCOPE_CALLS(CALL)                  \
    CALL(ToStr, "/enums/db-backup-encryption-state/{}/to-str", ENUM, STRING, TWIN)   \
    CALL(FromStr, "/enums/db-backup-encryption-state/{}/from-str", TEXT, ENUM, TWIN)

namespace agentclientlib {

class CRestDbBackupEncryptionStateScope : public CRestEnumScope {
    AGENTCLIENTLIB_ENUM_SCOPE_MEMBERS(CRestDbBackupEncryptionStateScope, EDbBackupEncryptionState,
                                      AGENTCLIENTLIB_DB_BACKUP_ENCRYPTION_STATE_SCOPE_CALLS)
};

}  // namespace agentclientlib
