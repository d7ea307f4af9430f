/*
 * Defines CRestMySQLAuthTypeScope from its call rows: a constructor, a destructor and one GET
 * method per row, converting through CMySQLAuthTypeDataConv.
 */
#include "agentclientlib/scopes/enums/mySQLAuthType/RestMySQLAuthTypeScope.h"

#include "agentclientlib/scopes/enums/mySQLAuthType/internal/MySQLAuthTypeDataConv.h"
#include "scopes/enums/internal/EnumScopeEngine.h"

namespace agentclientlib {

AGENTCLIENTLIB_DEFINE_ENUM_SCOPE(CRestMySQLAuthTypeScope, internal::CMySQLAuthTypeDataConv,
                                 AGENTCLIENTLIB_MY_SQL_AUTH_TYPE_SCOPE_CALLS)

}  // namespace agentclientlib
