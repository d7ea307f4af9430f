#pragma once

#include "agentclientlib/detail/EnumTable.h"

namespace agentclientlib {

// EOwnershipType: NoOwner 0, HASKOR 1, TOLVEX 2, _number 3.
// EOwnershipMode: NotSet 0, HASKOR_Job 100, HASKOR_Policy 101, HASKOR_CatchAll 102,
// TOLVEX_ReadOnly 200, _number 5 (the count of members, not the largest value plus one).
AGENTCLIENTLIB_ENUM_ROW_OwnershipType(AGENTCLIENTLIB_PUBLIC_ENUM)
    AGENTCLIENTLIB_ENUM_ROW_OwnershipMode(AGENTCLIENTLIB_PUBLIC_ENUM)

}  // namespace agentclientlib
