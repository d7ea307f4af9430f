#pragma once

#include "agentclientlib/scopes/enums/RestEnumScope.h"
#include "agentclientlib/types/RestEnums.h"

// The backup agent's text of a job-session log line's severity, and the severity a text names.
#define AGENTCLIENTLIB_JOB_SESSION_LOG_SEVERITY_SCOPE_CALLS(CALL)                  \
    CALL(ToStr, "/enums/job-session-log-severity/{}/to-str", ENUM, STRING, TWIN)   \
    CALL(FromStr, "/enums/job-session-log-severity/{}/from-str", TEXT, ENUM, TWIN)

namespace agentclientlib {

class CRestJobSessionLogSeverityScope : public CRestEnumScope {
    AGENTCLIENTLIB_ENUM_SCOPE_MEMBERS(CRestJobSessionLogSeverityScope, EJobSessionLogSeverity,
                                      AGENTCLIENTLIB_JOB_SESSION_LOG_SEVERITY_SCOPE_CALLS)
};

}  // namespace agentclientlib
