/*
 * Defines CRestJobCompressionLevelScope from its call rows: a constructor, a destructor and one
 * GET method per row, with values converted through CJobCompressionLevelDataConv.
 */
#include "agentclientlib/scopes/enums/jobCompressionLevel/RestJobCompressionLevelScope.h"

#include "agentclientlib/scopes/enums/jobCompressionLevel/internal/JobCompressionLevelDataConv.h"
#include "scopes/enums/internal/EnumScopeEngine.h"

namespace agentclientlib {

AGENTCLIENTLIB_DEFINE_ENUM_SCOPE(CRestJobCompressionLevelScope, internal::CJobCompressionLevelDataConv,
                                 AGENTCLIENTLIB_JOB_COMPRESSION_LEVEL_SCOPE_CALLS)

}  // namespace agentclientlib
