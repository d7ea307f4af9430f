#pragma once

#include "agentclientlib/scopes/enums/RestEnumScope.h"
#include "agentclientlib/types/RestEnums.h"

// The backup agent's text of an object storage type, and the type a text names.
#define AGENTCLIENTLIB_OBJECT_STORAGE_TYPE_SCOPE_CALLS(CALL)                  \
    CALL(ToStr, "/enums/object-storage-type/{}/to-str", ENUM, STRING, TWIN)   \
    CALL(FromStr, "/enums/object-storage-type/{}/from-str", TEXT, ENUM, TWIN)

namespace agentclientlib {

class CRestObjectStorageTypeScope : public CRestEnumScope {
    AGENTCLIENTLIB_ENUM_SCOPE_MEMBERS(CRestObjectStorageTypeScope, EObjectStorageType,
                                      AGENTCLIENTLIB_OBJECT_STORAGE_TYPE_SCOPE_CALLS)
};

}  // namespace agentclientlib
