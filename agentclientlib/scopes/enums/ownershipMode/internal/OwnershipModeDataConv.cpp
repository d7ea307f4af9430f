/*
 * Converts between EOwnershipMode and its wire enum in both directions through the shared enum
 * macros. Both directions use one rule, which holds a null-DTO message, two descriptive names and
 * the accepted values.
 */
#include "agentclientlib/scopes/enums/ownershipMode/internal/OwnershipModeDataConv.h"

#include "agentclientlib/internal/EnumDataConv.h"

namespace agentclientlib::internal {

namespace {
// The values the rule accepts. The array and its length, taken with std::size, both go into kRule,
// so an edit here needs no separate count.
constexpr std::int64_t kAccepted[] = {0, 100, 101, 102, 200};
const SEnumConvRule kRule{
    "Ownership mode DTO shouldn't be null.", "ownership mode", "ownership mode", kAccepted,
    std::size(kAccepted)};
}  // namespace

EOwnershipMode COwnershipModeDataConv::FromDto(const dto::Enum<dto::EOwnershipModeDto>& dto) {
    return AGENTCLIENTLIB_ENUM_FROM_DTO(EOwnershipMode, kRule, dto);
}

dto::Enum<dto::EOwnershipModeDto> COwnershipModeDataConv::ToDto(EOwnershipMode mode) {
    return AGENTCLIENTLIB_ENUM_TO_DTO(dto::EOwnershipModeDto, kRule, mode);
}

}  // namespace agentclientlib::internal
