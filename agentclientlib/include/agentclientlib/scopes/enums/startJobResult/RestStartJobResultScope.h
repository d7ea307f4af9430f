#pragma once

#include "agentclientlib/scopes/enums/RestEnumScope.h"
#include "agentclientlib/types/RestEnums.h"

// The backup agent's text and display text of a job start's outcome, and the outcome a text
// names.
#define AGENTCLIENTLIB_START_JOB_RESULT_SCOPE_CALLS(CALL)                                             \
    CALL(ToStr, "/enums/start-job-result/{}/to-str", ENUM, STRING, TWIN)                              \
    CALL(ToUserFriendlyStr, "/enums/start-job-result/{}/to-user-friendly-str", ENUM, STRING, NO_TWIN) \
    CALL(FromStr, "/enums/start-job-result/{}/from-str", TEXT, ENUM, TWIN)

namespace agentclientlib {

class CRestStartJobResultScope : public CRestEnumScope {
    AGENTCLIENTLIB_ENUM_SCOPE_MEMBERS(CRestStartJobResultScope, EStartJobResult,
                                      AGENTCLIENTLIB_START_JOB_RESULT_SCOPE_CALLS)
};

}  // namespace agentclientlib
