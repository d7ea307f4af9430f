/*
 * Defines CRestDbSortTypeScope from its call rows: a constructor, a destructor and one GET method
 * per row, converting through CDbSortTypeDataConv.
 */
#include "agentclientlib/scopes/enums/dbSortType/RestDbSortTypeScope.h"

#include "agentclientlib/scopes/enums/dbSortType/internal/DbSortTypeDataConv.h"
#include "scopes/enums/internal/EnumScopeEngine.h"

namespace agentclientlib {

AGENTCLIENTLIB_DEFINE_ENUM_SCOPE(CRestDbSortTypeScope, internal::CDbSortTypeDataConv,
                                 AGENTCLIENTLIB_DB_SORT_TYPE_SCOPE_CALLS)

}  // namespace agentclientlib
