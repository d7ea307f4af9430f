#pragma once

#include "agentclientlib/scopes/enums/RestEnumScope.h"
#include "agentclientlib/types/RestEnums.h"

// The backup agent's text of a snapshot mode, the mode a text names, and its default mode.
#define AGENTCLIENTLIB_SNAPSHOT_MODE_SCOPE_CALLS(CALL)                    \
    CALL(ToStr, "/enums/snapshot-mode/{}/to-str", ENUM, STRING, TWIN)     \
    CALL(FromStr, "/enums/snapshot-mode/{}/from-str", TEXT, ENUM, TWIN)   \
    CALL(GetDefault, "/enums/snapshot-mode/default", NONE, ENUM, NO_TWIN)

namespace agentclientlib {

class CRestSnapshotModeScope : public CRestEnumScope {
    AGENTCLIENTLIB_ENUM_SCOPE_MEMBERS(CRestSnapshotModeScope, ESnapshotMode,
                                      AGENTCLIENTLIB_SNAPSHOT_MODE_SCOPE_CALLS)
};

}  // namespace agentclientlib
