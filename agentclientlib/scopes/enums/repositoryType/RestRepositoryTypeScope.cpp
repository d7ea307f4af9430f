/*
 * Defines CRestRepositoryTypeScope from its call rows: a constructor, a destructor and one GET
 * method per row, converting through CRepositoryTypeDataConv.
 */
#include "agentclientlib/scopes/enums/repositoryType/RestRepositoryTypeScope.h"

#include "agentclientlib/scopes/enums/repositoryType/internal/RepositoryTypeDataConv.h"
#include "scopes/enums/internal/EnumScopeEngine.h"

namespace agentclientlib {

AGENTCLIENTLIB_DEFINE_ENUM_SCOPE(CRestRepositoryTypeScope, internal::CRepositoryTypeDataConv,
                                 AGENTCLIENTLIB_REPOSITORY_TYPE_SCOPE_CALLS)

}  // namespace agentclientlib
