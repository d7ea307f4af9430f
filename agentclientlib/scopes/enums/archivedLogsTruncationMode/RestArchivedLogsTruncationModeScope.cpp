/*
 * Defines CRestArchivedLogsTruncationModeScope from its call rows: a constructor, a destructor and
 * one GET method per row, with values converted through CArchivedLogsTruncationModeDataConv.
 */
#include "agentclientlib/scopes/enums/archivedLogsTruncationMode/RestArchivedLogsTruncationModeScope.h"

#include "agentclientlib/scopes/enums/archivedLogsTruncationMode/internal/ArchivedLogsTruncationModeDataConv.h"
#include "scopes/enums/internal/EnumScopeEngine.h"

namespace agentclientlib {

AGENTCLIENTLIB_DEFINE_ENUM_SCOPE(CRestArchivedLogsTruncationModeScope, internal::CArchivedLogsTruncationModeDataConv,
                                 AGENTCLIENTLIB_ARCHIVED_LOGS_TRUNCATION_MODE_SCOPE_CALLS)

}  // namespace agentclientlib
