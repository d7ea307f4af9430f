#pragma once

#include "agentclientlib/types/ConfigUnits.h"
#include "scopes/config/ConfigDtos.h"

namespace agentclientlib::internal {

// The units to fill between their wire form and the records. Reading refuses a null
// object, unit, nested part or credentials with "DTO cannot be null" and a null required
// text with the common conversion's error; writing sends every field, an absent optional
// one as null, and all seven lists, an empty one as [].
class CConfigDataConv {
public:
    static SConfigUnitsToFill FromDto(const dto::Object<dto::CConfigUnitsToFillDto>& dto);
    static dto::Object<dto::CConfigUnitsToFillDto> ToDto(const SConfigUnitsToFill& units);
};

}  // namespace agentclientlib::internal
