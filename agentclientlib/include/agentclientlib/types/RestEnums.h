#pragma once

// The public enums of the REST library, one per row of detail/EnumTable.h, each with
// the members (names and numbers) of its wire enum. A member `_number` exists only where
// the records need it (the calendar enums, which start with it); the schedule type has
// Unknown (4) in its place.

#include "agentclientlib/detail/EnumTable.h"
#include "agentclientlib/types/OwnershipEnums.h"

namespace agentclientlib {

AGENTCLIENTLIB_REST_ENUM_ROWS(AGENTCLIENTLIB_PUBLIC_ENUM)

}  // namespace agentclientlib
