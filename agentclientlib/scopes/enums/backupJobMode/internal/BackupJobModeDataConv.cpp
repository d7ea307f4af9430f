/*
 * Expands the BackupJobMode row of the enum table into its converter's definitions.
 */
#include "agentclientlib/scopes/enums/backupJobMode/internal/BackupJobModeDataConv.h"

namespace agentclientlib::internal {

AGENTCLIENTLIB_ENUM_ROW_BackupJobMode(AGENTCLIENTLIB_DEFINE_ENUM_DATACONV)

}  // namespace agentclientlib::internal
