#pragma once

#include "agentclientlib/scopes/enums/RestEnumScope.h"
#include "agentclientlib/types/RestEnums.h"

// The backup agent's text of an AAP processing type, and the type a text names.
#define AGENTCLIENTLIB_AAP_PROCESSING_TYPE_SCOPE_CALLS(CALL)                  \
    CALL(ToStr, "/enums/aap-processing-type/{}/to-str", ENUM, STRING, TWIN)   \
    CALL(FromStr, "/enums/aap-processing-type/{}/from-str", TEXT, ENUM, TWIN)

namespace agentclientlib {

class CRestAapProcessingTypeScope : public CRestEnumScope {
    AGENTCLIENTLIB_ENUM_SCOPE_MEMBERS(CRestAapProcessingTypeScope, EAapProcessingType,
                                      AGENTCLIENTLIB_AAP_PROCESSING_TYPE_SCOPE_CALLS)
};

}  // namespace agentclientlib
