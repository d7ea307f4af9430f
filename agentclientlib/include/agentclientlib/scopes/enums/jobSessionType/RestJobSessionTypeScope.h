#pragma once

#include "agentclientlib/scopes/enums/RestEnumScope.h"
#include "agentclientlib/types/RestEnums.h"

// The backup agent's display text, log folder name and text of a job-session type, and the
// type a text names.
#define AGENTCLIENTLIB_JOB_SESSION_TYPE_SCOPE_CALLS(CALL)                                          \
    CALL(ToUserFriendlyStr, "/enums/job-session-type/{}/to-user-friendly-str", ENUM, STRING, TWIN) \
    CALL(ToLogFolderName, "/enums/job-session-type/{}/to-log-folder-name", ENUM, STRING, TWIN)     \
    CALL(ToStr, "/enums/job-session-type/{}/to-str", ENUM, STRING, TWIN)                           \
    CALL(FromStr, "/enums/job-session-type/{}/from-str", TEXT, ENUM, TWIN)

namespace agentclientlib {

class CRestJobSessionTypeScope : public CRestEnumScope {
    AGENTCLIENTLIB_ENUM_SCOPE_MEMBERS(CRestJobSessionTypeScope, EJobSessionType,
                                      AGENTCLIENTLIB_JOB_SESSION_TYPE_SCOPE_CALLS)
};

}  // namespace agentclientlib
