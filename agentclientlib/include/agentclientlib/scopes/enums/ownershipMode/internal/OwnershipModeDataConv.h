#pragma once

#include "agentclientlib/internal/dto/OwnershipEnumsDto.h"
#include "agentclientlib/types/OwnershipEnums.h"

namespace agentclientlib::internal {

// Both directions accept NotSet and the four modes only (never _number) and fail with
// exc::CRestApiException carrying the reason and the trace lines.
class COwnershipModeDataConv {
public:
    static EOwnershipMode FromDto(const dto::Enum<dto::EOwnershipModeDto>& dto);
    static dto::Enum<dto::EOwnershipModeDto> ToDto(EOwnershipMode mode);
};

}  // namespace agentclientlib::internal
