#pragma once

#include "agentclientlib/scopes/enums/RestEnumScope.h"
#include "agentclientlib/types/RestEnums.h"

// The backup agent's text of an indexing mode, and the mode a text names.
#define AGENTCLIENTLIB_INDEXING_TYPE_SCOPE_CALLS(CALL)                  \
    CALL(ToStr, "/enums/indexing-type/{}/to-str", ENUM, STRING, TWIN)   \
    CALL(FromStr, "/enums/indexing-type/{}/from-str", TEXT, ENUM, TWIN)

namespace agentclientlib {

class CRestIndexingTypeScope : public CRestEnumScope {
    AGENTCLIENTLIB_ENUM_SCOPE_MEMBERS(CRestIndexingTypeScope, EIndexingType,
                                      AGENTCLIENTLIB_INDEXING_TYPE_SCOPE_CALLS)
};

}  // namespace agentclientlib
