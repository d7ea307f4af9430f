/*
 * Defines CRestSnapshotModeScope from its call rows: a constructor, a destructor and one GET
 * method per row, converting through CSnapshotModeDataConv.
 */
#include "agentclientlib/scopes/enums/snapshotMode/RestSnapshotModeScope.h"

#include "agentclientlib/scopes/enums/snapshotMode/internal/SnapshotModeDataConv.h"
#include "scopes/enums/internal/EnumScopeEngine.h"

namespace agentclientlib {

AGENTCLIENTLIB_DEFINE_ENUM_SCOPE(CRestSnapshotModeScope, internal::CSnapshotModeDataConv,
                                 AGENTCLIENTLIB_SNAPSHOT_MODE_SCOPE_CALLS)

}  // namespace agentclientlib
