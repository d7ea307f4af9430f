#pragma once

// The wire enums of the REST library, one per row of detail/EnumTable.h. In JSON and
// in URL paths a value travels as its member's name; `_number` is a member like any
// other there (the converters refuse it).

#include "agentclientlib/detail/EnumTable.h"
#include "internal/dto/DtoMapping.h"
#include "internal/dto/OwnershipEnumsDto.h"

namespace agentclientlib::internal::dto {

AGENTCLIENTLIB_REST_ENUM_ROWS(AGENTCLIENTLIB_WIRE_ENUM_ROW)

}  // namespace agentclientlib::internal::dto
