#include "agentclientlib/scopes/enums/ownershipType/internal/OwnershipTypeDataConv.h"

#include "agentclientlib/internal/EnumDataConv.h"

namespace agentclientlib::internal {

namespace {
constexpr std::int64_t kAccepted[] = {0, 1, 2};
const SEnumConvRule kRule{
    "Ownership type DTO shouldn't be null.", "ownership type", "ownership type", kAccepted,
    std::size(kAccepted)};
}  // namespace

EOwnershipType COwnershipTypeDataConv::FromDto(const dto::Enum<dto::EOwnershipTypeDto>& dto) {
    return AGENTCLIENTLIB_ENUM_FROM_DTO(EOwnershipType, kRule, dto);
}

dto::Enum<dto::EOwnershipTypeDto> COwnershipTypeDataConv::ToDto(EOwnershipType type) {
    return AGENTCLIENTLIB_ENUM_TO_DTO(dto::EOwnershipTypeDto, kRule, type);
}

}  // namespace agentclientlib::internal
