#pragma once

#include "agentclientlib/scopes/enums/RestEnumScope.h"
#include "agentclientlib/types/RestEnums.h"

// The backup agent's query text and display text of a sort order, and the order a text
// names. The query text is handed on as the backup agent wrote it.
#define AGENTCLIENTLIB_DB_SORT_TYPE_SCOPE_CALLS(CALL)                                          \
    CALL(ToUserFriendlyStr, "/enums/db-sort-type/{}/to-user-friendly-str", ENUM, STRING, TWIN) \
    CALL(ToStr, "/enums/db-sort-type/{}/to-str", ENUM, STRING, TWIN)                           \
    CALL(FromStr, "/enums/db-sort-type/{}/from-str", TEXT, ENUM, TWIN)

namespace agentclientlib {

class CRestDbSortTypeScope : public CRestEnumScope {
    AGENTCLIENTLIB_ENUM_SCOPE_MEMBERS(CRestDbSortTypeScope, EDbSortType, AGENTCLIENTLIB_DB_SORT_TYPE_SCOPE_CALLS)
};

}  // namespace agentclientlib
