#pragma once

#include "agentclientlib/scopes/enums/RestEnumScope.h"
#include "agentclientlib/types/RestEnums.h"

// The backup agent's text and display name of an OIB algorithm, and the algorithm a text names.
#define AGENTCLIENTLIB_OIB_ALGORITHM_SCOPE_CALLS(CALL)                                  \
    CALL(ToStr, "/enums/oib-algorithm/{}/to-str", ENUM, STRING, TWIN)                   \
    CALL(GetDisplayName, "/enums/oib-algorithm/{}/display-name", ENUM, STRING, NO_TWIN) \
    CALL(FromStr, "/enums/oib-algorithm/{}/from-str", TEXT, ENUM, TWIN)

namespace agentclientlib {

class CRestOibAlgorithmScope : public CRestEnumScope {
    AGENTCLIENTLIB_ENUM_SCOPE_MEMBERS(CRestOibAlgorithmScope, EOibAlgorithm,
                                      AGENTCLIENTLIB_OIB_ALGORITHM_SCOPE_CALLS)
};

}  // namespace agentclientlib
