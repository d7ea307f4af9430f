#pragma once

#include "agentclientlib/scopes/enums/RestEnumScope.h"
#include "agentclientlib/types/RestEnums.h"

// A backup job's compression level: the level a number normalises to, the backup agent's own
// number, the texts and level texts and the levels they name, and the lists of both texts
// (a null element fails the list).
#define AGENTCLIENTLIB_JOB_COMPRESSION_LEVEL_SCOPE_CALLS(CALL)                                                  \
    CALL(GetNormalized, "/enums/job-compression-level/{}/normalized", INT32, ENUM, NO_TWIN)                     \
    CALL(ToAgentLevel, "/enums/job-compression-level/{}/to-agent-level", ENUM, INT32, NO_TWIN)                  \
    CALL(ToStr, "/enums/job-compression-level/{}/to-str", ENUM, STRING, TWIN)                                   \
    CALL(GetStringList, "/enums/job-compression-level/string-list", NONE, STRINGS_REQUIRED, NO_TWIN)            \
    CALL(GetLevelStringList, "/enums/job-compression-level/level-string-list", NONE, STRINGS_REQUIRED, NO_TWIN) \
    CALL(FromStr, "/enums/job-compression-level/{}/from-str", TEXT, ENUM, TWIN)                                 \
    CALL(FromLevelStr, "/enums/job-compression-level/{}/from-level-str", TEXT, ENUM, TWIN)                      \
    CALL(ToLevelStr, "/enums/job-compression-level/{}/to-level-str", ENUM, STRING, TWIN)                        \
    CALL(FromHaskorLevelStr, "/enums/job-compression-level/{}/from-haskor-level-str", TEXT, ENUM, TWIN)

namespace agentclientlib {

class CRestJobCompressionLevelScope : public CRestEnumScope {
    AGENTCLIENTLIB_ENUM_SCOPE_MEMBERS(CRestJobCompressionLevelScope, EJobCompressionLevel,
                                      AGENTCLIENTLIB_JOB_COMPRESSION_LEVEL_SCOPE_CALLS)
};

}  // namespace agentclientlib
