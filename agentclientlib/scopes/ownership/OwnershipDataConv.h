#pragma once

#include <memory>

#include "agentclientlib/types/OwnershipInfo.h"
#include "scopes/ownership/OwnershipDtos.h"

namespace agentclientlib::internal {

// Null maps to null in every direction; enum failures are the enum converters'.
class COwnershipDataConv {
public:
    static std::shared_ptr<SControlOwnerInfo> FromDto(const dto::Object<dto::CControlOwnerInfoDto>& dto);
    static dto::Object<dto::CRequestOwnershipDto> ToDto(const std::shared_ptr<SRequestOwnershipData>& data);
    static std::shared_ptr<SRequestOwnershipData> FromDto(const dto::Object<dto::CRequestOwnershipDto>& dto);
    static dto::Object<dto::CControlOwnerInfoDto> ToDto(const std::shared_ptr<SControlOwnerInfo>& info);
};

}  // namespace agentclientlib::internal
