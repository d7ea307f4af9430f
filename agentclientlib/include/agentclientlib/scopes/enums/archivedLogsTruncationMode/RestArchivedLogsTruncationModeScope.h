#pragma once

#include "agentclientlib/scopes/enums/RestEnumScope.h"
#include "agentclientlib/types/RestEnums.h"

// The backup agent's text of an archived-logs truncation mode, and the mode a text names.
#define AGENTCLIENTLIB_ARCHIVED_LOGS_TRUNCATION_MODE_SCOPE_CALLS(CALL)                  \
    CALL(ToStr, "/enums/archived-logs-truncation-mode/{}/to-str", ENUM, STRING, TWIN)   \
    CALL(FromStr, "/enums/archived-logs-truncation-mode/{}/from-str", TEXT, ENUM, TWIN)

namespace agentclientlib {

class CRestArchivedLogsTruncationModeScope : public CRestEnumScope {
    AGENTCLIENTLIB_ENUM_SCOPE_MEMBERS(CRestArchivedLogsTruncationModeScope, EArchivedLogsTruncationMode,
                                      AGENTCLIENTLIB_ARCHIVED_LOGS_TRUNCATION_MODE_SCOPE_CALLS)
};

}  // namespace agentclientlib
