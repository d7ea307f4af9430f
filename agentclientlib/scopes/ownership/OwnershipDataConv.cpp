/*
 * Converts ownership information and ownership requests between records and DTOs in both
 * directions, with FromDto and ToDto overloaded on the argument type. Strings, booleans and uuids
 * go through CCommonDataConv, while the type and mode go through the ownership enum converters. A
 * null input gives null at once.
 */
#include "scopes/ownership/OwnershipDataConv.h"

#include "internal/CommonDataConv.h"
#include "scopes/enums/EnumDataConvs.h"

namespace agentclientlib::internal {

std::shared_ptr<SControlOwnerInfo> COwnershipDataConv::FromDto(const dto::Object<dto::CControlOwnerInfoDto>& dto) {
    // A null answer stays null, so callers such as CRestOwnershipScope::Get decide what an empty
    // answer means.
    if (!dto) return nullptr;
    auto info = std::make_shared<SControlOwnerInfo>();
    info->id = CCommonDataConv::FromDto(dto->id);
    info->name = CCommonDataConv::FromDtoString(dto->name);
    // The type before the mode: an answer with both wrong reports the type.
    info->type = COwnershipTypeDataConv::FromDto(dto->type);
    info->friendlyType = CCommonDataConv::FromDtoString(dto->friendlyType);
    info->mode = COwnershipModeDataConv::FromDto(dto->mode);
    info->friendlyMode = CCommonDataConv::FromDtoString(dto->friendlyMode);
    // GetBool reads the flag, which the DTO itself starts as false.
    info->isUnderMdm = CCommonDataConv::GetBool(dto->isUnderMdm);
    return info;
}

dto::Object<dto::CRequestOwnershipDto> COwnershipDataConv::ToDto(const std::shared_ptr<SRequestOwnershipData>& data) {
    if (!data) return nullptr;
    auto dto = std::make_shared<dto::CRequestOwnershipDto>();
    dto->name = CCommonDataConv::ToDtoString(data->name);
    // Used for the PUT /ownership/request body, so the name, mode and force are all that is sent.
    dto->mode = COwnershipModeDataConv::ToDto(data->mode);
    dto->force = CCommonDataConv::ToDtoBoolean(data->force);
    return dto;
}

std::shared_ptr<SRequestOwnershipData> COwnershipDataConv::FromDto(const dto::Object<dto::CRequestOwnershipDto>& dto) {
    if (!dto) return nullptr;
    auto data = std::make_shared<SRequestOwnershipData>();
    data->name = CCommonDataConv::FromDtoString(dto->name);
    data->mode = COwnershipModeDataConv::FromDto(dto->mode);
    data->force = CCommonDataConv::GetBool(dto->force);
    return data;
}

dto::Object<dto::CControlOwnerInfoDto> COwnershipDataConv::ToDto(const std::shared_ptr<SControlOwnerInfo>& info) {
    if (!info) return nullptr;
    auto dto = std::make_shared<dto::CControlOwnerInfoDto>();
    // Field for field the inverse of the first FromDto, again writing the type before the mode.
    dto->id = CCommonDataConv::ToDto(info->id);
    dto->name = CCommonDataConv::ToDtoString(info->name);
    dto->type = COwnershipTypeDataConv::ToDto(info->type);
    dto->friendlyType = CCommonDataConv::ToDtoString(info->friendlyType);
    dto->mode = COwnershipModeDataConv::ToDto(info->mode);
    dto->friendlyMode = CCommonDataConv::ToDtoString(info->friendlyMode);
    dto->isUnderMdm = CCommonDataConv::ToDtoBoolean(info->isUnderMdm);
    return dto;
}

}  // namespace agentclientlib::internal
