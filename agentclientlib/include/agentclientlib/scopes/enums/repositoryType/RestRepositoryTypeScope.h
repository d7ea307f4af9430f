#pragma once

#include "agentclientlib/scopes/enums/RestEnumScope.h"
#include "agentclientlib/types/RestEnums.h"

// The backup agent's text and display name of a repository type, the type a text names, and
// the list of all texts (a null element as "").
#define AGENTCLIENTLIB_REPOSITORY_TYPE_SCOPE_CALLS(CALL)                                  \
    CALL(ToStr, "/enums/repository-type/{}/to-str", ENUM, STRING, TWIN)                   \
    CALL(GetDisplayName, "/enums/repository-type/{}/display-name", ENUM, STRING, NO_TWIN) \
    CALL(FromStr, "/enums/repository-type/{}/from-str", TEXT, ENUM, TWIN)                 \
    CALL(ToStringList, "/enums/repository-type/to-string-list", NONE, STRINGS, NO_TWIN)

namespace agentclientlib {

class CRestRepositoryTypeScope : public CRestEnumScope {
    AGENTCLIENTLIB_ENUM_SCOPE_MEMBERS(CRestRepositoryTypeScope, EBackupRepositoryType,
                                      AGENTCLIENTLIB_REPOSITORY_TYPE_SCOPE_CALLS)
};

}  // namespace agentclientlib
