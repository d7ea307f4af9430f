#pragma once

#include <memory>

#include "agentclientlib/types/ProductInfoData.h"
#include "scopes/product/ProductDtos.h"

namespace agentclientlib::internal {

// The capabilities are required ("DTO shouldn't be null."); a null product object is an
// empty pointer. Missing texts read as "", missing identifiers as nil, missing flags as
// false; "isObjectStorageSupported" is neither read nor written.
class CProductDataConv {
public:
    static SProductCapabilities FromDto(const dto::Object<dto::CProductCapabilitiesDto>& dto);
    static std::shared_ptr<SProductInfoData> FromDto(const dto::Object<dto::CProductInfoDto>& dto);
    static dto::Object<dto::CGrabLogsParamsDto> ToDto(const SGrabLogsParams& params);
    static dto::Object<dto::CProductCapabilitiesDto> ToDto(const SProductCapabilities& capabilities);
    static dto::Object<dto::CProductInfoDto> ToDto(const std::shared_ptr<SProductInfoData>& info);
};

}  // namespace agentclientlib::internal
