#pragma once

#include "agentclientlib/scopes/enums/RestEnumScope.h"
#include "agentclientlib/types/RestEnums.h"

// The backup agent's text of a MySQL authentication type, and the type a text names.
#define AGENTCLIENTLIB_MY_SQL_AUTH_TYPE_SCOPE_CALLS(CALL)                 \
    CALL(ToStr, "/enums/mysql-auth-type/{}/to-str", ENUM, STRING, TWIN)   \
    CALL(FromStr, "/enums/mysql-auth-type/{}/from-str", TEXT, ENUM, TWIN)

namespace agentclientlib {

class CRestMySQLAuthTypeScope : public CRestEnumScope {
    AGENTCLIENTLIB_ENUM_SCOPE_MEMBERS(CRestMySQLAuthTypeScope, EMySQLAuthType,
                                      AGENTCLIENTLIB_MY_SQL_AUTH_TYPE_SCOPE_CALLS)
};

}  // namespace agentclientlib
