#pragma once

#include "agentclientlib/scopes/enums/RestEnumScope.h"
#include "agentclientlib/types/RestEnums.h"

// Backup block sizes: their texts and the sizes they name, the list of all texts (a null
// element as ""), a size in bytes and in kilobytes, and the block size of a size in
// kilobytes given as text or as a number.
#define AGENTCLIENTLIB_KB_BLOCK_SIZE_SCOPE_CALLS(CALL)                                 \
    CALL(ToStr, "/enums/kb-block-size/{}/to-str", ENUM, STRING, TWIN)                  \
    CALL(FromStr, "/enums/kb-block-size/{}/from-str", TEXT, ENUM, TWIN)                \
    CALL(ToStringList, "/enums/kb-block-size/to-string-list", NONE, STRINGS, NO_TWIN)  \
    CALL(ToKbytes, "/enums/kb-block-size/{}/to-kbytes", ENUM, UINT64, TWIN)            \
    CALL(FromKBytesStr, "/enums/kb-block-size/{}/from-kbytes-str", TEXT, ENUM, TWIN)   \
    CALL(FromKBytesStr, "/enums/kb-block-size/{}/from-kbytes-str", UINT64, ENUM, TWIN) \
    CALL(ToBytes, "/enums/kb-block-size/{}/to-bytes", ENUM, UINT64, TWIN)

namespace agentclientlib {

class CRestKbBlockSizeScope : public CRestEnumScope {
    AGENTCLIENTLIB_ENUM_SCOPE_MEMBERS(CRestKbBlockSizeScope, EKbBlockSize,
                                      AGENTCLIENTLIB_KB_BLOCK_SIZE_SCOPE_CALLS)
};

}  // namespace agentclientlib
