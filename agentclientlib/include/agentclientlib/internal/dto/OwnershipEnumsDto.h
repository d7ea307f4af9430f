/*
 * Wire forms of the ownership type and ownership mode, each a 32-bit enum declared through
 * AGENTCLIENTLIB_WIRE_ENUM.
 */
#pragma once

#include <cstdint>

#include "agentclientlib/internal/dto/DtoMapping.h"

namespace agentclientlib::internal::dto {

// Ownership types are numbered 0 to 2; the modes below are grouped by owner, HASKOR modes from 100
// and TOLVEX modes from 200.
AGENTCLIENTLIB_WIRE_ENUM(EOwnershipTypeDto, std::int32_t,
    (NoOwner, 0), (HASKOR, 1), (TOLVEX, 2), (_number, 3))

AGENTCLIENTLIB_WIRE_ENUM(EOwnershipModeDto, std::int32_t,
    (NotSet, 0), (HASKOR_Job, 100), (HASKOR_Policy, 101), (HASKOR_CatchAll, 102),
    (TOLVEX_ReadOnly, 200), (_number, 5))

}  // namespace agentclientlib::internal::dto
