/*
 * Defines CRestIndexingTypeScope from its call rows: a constructor, a destructor and one GET
 * method per row, converting through CIndexingTypeDataConv.
 */
#include "agentclientlib/scopes/enums/indexingType/RestIndexingTypeScope.h"

#include "agentclientlib/scopes/enums/indexingType/internal/IndexingTypeDataConv.h"
#include "scopes/enums/internal/EnumScopeEngine.h"

namespace agentclientlib {

AGENTCLIENTLIB_DEFINE_ENUM_SCOPE(CRestIndexingTypeScope, internal::CIndexingTypeDataConv,
                                 AGENTCLIENTLIB_INDEXING_TYPE_SCOPE_CALLS)

}  // namespace agentclientlib
