#pragma once

#include "agentclientlib/scopes/enums/RestEnumScope.h"
#include "agentclientlib/types/RestEnums.h"

// The backup agent's texts of a job-session state and its verdicts on it; each verdict has a
// Try companion that tells true, false and a failure apart.
#define AGENTCLIENTLIB_JOB_SESSION_STATE_SCOPE_CALLS(CALL)                                                 \
    CALL(ToUserFriendlyStr, "/enums/job-session-state/{}/to-user-friendly-str", ENUM, STRING, TWIN)        \
    CALL(ToStr, "/enums/job-session-state/{}/to-str", ENUM, STRING, TWIN)                                  \
    CALL(IsFinished, "/enums/job-session-state/{}/is-finished", ENUM, BOOL, TRY)                           \
    CALL(IsFailed, "/enums/job-session-state/{}/is-failed", ENUM, BOOL, TRY)                               \
    CALL(IsSuccess, "/enums/job-session-state/{}/is-success", ENUM, BOOL, TRY)                             \
    CALL(IsFinishedWithWarnings, "/enums/job-session-state/{}/is-finished-with-warnings", ENUM, BOOL, TRY)

namespace agentclientlib {

class CRestJobSessionStateScope : public CRestEnumScope {
    AGENTCLIENTLIB_ENUM_SCOPE_MEMBERS(CRestJobSessionStateScope, EJobSessionState,
                                      AGENTCLIENTLIB_JOB_SESSION_STATE_SCOPE_CALLS)
};

}  // namespace agentclientlib
