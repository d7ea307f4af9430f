/*
 * Expands the OwnershipType and OwnershipMode row lists with the wire-enum row macro, inside the
 * DTO namespace.
 */
#pragma once

#include "agentclientlib/detail/EnumTable.h"
#include "internal/dto/DtoMapping.h"

namespace agentclientlib::internal::dto {

AGENTCLIENTLIB_ENUM_ROW_OwnershipType(AGENTCLIENTLIB_WIRE_ENUM_ROW)
    AGENTCLIENTLIB_ENUM_ROW_OwnershipMode(AGENTCLIENTLIB_WIRE_ENUM_ROW)

}  // namespace agentclientlib::internal::dto
