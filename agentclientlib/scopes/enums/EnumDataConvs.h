#pragma once

// Every enum converter of the REST library: one C<Name>DataConv for each converter row of the
// enum table. Each is defined in a unit of its own (scopes/enums/<name>/), so that its
// trace lines name that unit.

#include "agentclientlib/types/RestEnums.h"
#include "internal/EnumDataConv.h"
#include "internal/dto/RestEnumsDto.h"

namespace agentclientlib::internal {

AGENTCLIENTLIB_ENUM_CONVERTER_ROWS(AGENTCLIENTLIB_DECLARE_ENUM_DATACONV)

}  // namespace agentclientlib::internal
