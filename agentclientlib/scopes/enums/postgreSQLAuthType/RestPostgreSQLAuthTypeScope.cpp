/*
 * Defines CRestPostgreSQLAuthTypeScope from its call rows: a constructor, a destructor and one GET
 * method per row, with values converted through CPostgreSQLAuthTypeDataConv.
 */
#include "agentclientlib/scopes/enums/postgreSQLAuthType/RestPostgreSQLAuthTypeScope.h"

#include "agentclientlib/scopes/enums/postgreSQLAuthType/internal/PostgreSQLAuthTypeDataConv.h"
#include "scopes/enums/internal/EnumScopeEngine.h"

namespace agentclientlib {

AGENTCLIENTLIB_DEFINE_ENUM_SCOPE(CRestPostgreSQLAuthTypeScope, internal::CPostgreSQLAuthTypeDataConv,
                                 AGENTCLIENTLIB_POSTGRE_SQL_AUTH_TYPE_SCOPE_CALLS)

}  // namespace agentclientlib
