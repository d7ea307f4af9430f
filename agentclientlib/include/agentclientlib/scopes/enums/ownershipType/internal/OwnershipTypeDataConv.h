#pragma once

#include "agentclientlib/internal/dto/OwnershipEnumsDto.h"
#include "agentclientlib/types/OwnershipEnums.h"

namespace agentclientlib::internal {

// Both directions accept NoOwner, HASKOR and TOLVEX only (never _number) and fail with
// exc::CRestApiException carrying the reason and the trace lines.
class COwnershipTypeDataConv {
public:
    static EOwnershipType FromDto(const dto::Enum<dto::EOwnershipTypeDto>& dto);
    static dto::Enum<dto::EOwnershipTypeDto> ToDto(EOwnershipType type);
};

}  // namespace agentclientlib::internal
