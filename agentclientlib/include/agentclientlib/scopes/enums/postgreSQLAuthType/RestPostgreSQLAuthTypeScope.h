#pragma once

#include "agentclientlib/scopes/enums/RestEnumScope.h"
#include "agentclientlib/types/RestEnums.h"

// The backup agent's text of a PostgreSQL authentication type, and the type a text names.
#define AGENTCLIENTLIB_POSTGRE_SQL_AUTH_TYPE_SCOPE_CALLS(CALL)                 \
    CALL(ToStr, "/enums/postgresql-auth-type/{}/to-str", ENUM, STRING, TWIN)   \
    CALL(FromStr, "/enums/postgresql-auth-type/{}/from-str", TEXT, ENUM, TWIN)

namespace agentclientlib {

class CRestPostgreSQLAuthTypeScope : public CRestEnumScope {
    AGENTCLIENTLIB_ENUM_SCOPE_MEMBERS(CRestPostgreSQLAuthTypeScope, EPostgreSQLAuthType,
                                      AGENTCLIENTLIB_POSTGRE_SQL_AUTH_TYPE_SCOPE_CALLS)
};

}  // namespace agentclientlib
