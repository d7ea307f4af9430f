/*
 * Expands the SnapshotMode row of the enum table into its converter's definitions.
 */
#include "agentclientlib/scopes/enums/snapshotMode/internal/SnapshotModeDataConv.h"

namespace agentclientlib::internal {

AGENTCLIENTLIB_ENUM_ROW_SnapshotMode(AGENTCLIENTLIB_DEFINE_ENUM_DATACONV)

}  // namespace agentclientlib::internal
