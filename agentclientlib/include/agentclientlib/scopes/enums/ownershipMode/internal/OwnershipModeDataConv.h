/*
 * Feeds the shared converter-declaring macro to the OwnershipMode enum row, declaring the
 * ownership-mode converter.
 */
#pragma once

#include "agentclientlib/internal/EnumDataConv.h"
#include "agentclientlib/internal/dto/OwnershipEnumsDto.h"
#include "agentclientlib/types/OwnershipEnums.h"

namespace agentclientlib::internal {

AGENTCLIENTLIB_ENUM_ROW_OwnershipMode(AGENTCLIENTLIB_DECLARE_ENUM_DATACONV)

}  // namespace agentclientlib::internal
