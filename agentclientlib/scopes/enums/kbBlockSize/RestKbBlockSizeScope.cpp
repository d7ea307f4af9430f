/*
 * Defines CRestKbBlockSizeScope from its call rows: a constructor, a destructor and one GET method
 * per row, converting through CKbBlockSizeDataConv.
 */
#include "agentclientlib/scopes/enums/kbBlockSize/RestKbBlockSizeScope.h"

#include "agentclientlib/scopes/enums/kbBlockSize/internal/KbBlockSizeDataConv.h"
#include "scopes/enums/internal/EnumScopeEngine.h"

namespace agentclientlib {

AGENTCLIENTLIB_DEFINE_ENUM_SCOPE(CRestKbBlockSizeScope, internal::CKbBlockSizeDataConv,
                                 AGENTCLIENTLIB_KB_BLOCK_SIZE_SCOPE_CALLS)

}  // namespace agentclientlib
