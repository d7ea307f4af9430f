/*
 * Converts restore points between SPointData records and CPointDto in both directions, with null
 * mapping to null. The point type and algorithm go through two conversion rules built at compile
 * time from the rows of the point enum table. Each rule serves both directions, so the wire and
 * record enums follow that one table.
 */
#include "scopes/point/PointDataConv.h"

#include "internal/CommonDataConv.h"
#include "internal/EnumDataConv.h"

namespace agentclientlib::internal {

namespace {

// The rows of the point enum table (types/PointData.h).
constexpr SEnumConvRule kAlgorithmRule = AGENTCLIENTLIB_ENUM_ROW_PointAlgorithm(AGENTCLIENTLIB_ENUM_CONV_RULE);
constexpr SEnumConvRule kTypeRule = AGENTCLIENTLIB_ENUM_ROW_PointType(AGENTCLIENTLIB_ENUM_CONV_RULE);

}  // namespace

std::shared_ptr<SPointData> CPointDataConv::FromDto(const dto::Object<dto::CPointDto>& dto) {
    if (!dto) return nullptr;
    auto data = std::make_shared<SPointData>();
    data->id = CCommonDataConv::FromDto(dto->id);
    data->backupId = CCommonDataConv::FromDto(dto->backupId);
    data->groupId = CCommonDataConv::FromDto(dto->groupId);
    // A missing creation time or number reads as 0. ToDto then writes 0 back as a value, so a null
    // does not survive a round trip.
    data->creationTimeUtc = dto->creationTimeUtc.value_or(0);
    data->no = dto->no.value_or(0);
    data->type = FromDtoPointType(dto->type);
    // The previous point goes through the pointer variant, unlike the three ids above.
    data->prevPointId = CCommonDataConv::FromDtoPtr(dto->prevPointId);
    data->algorithm = FromDtoAlgorithmType(dto->algorithm);
    data->isLongTermArchived = CCommonDataConv::GetBool(dto->isLongTermArchived);
    return data;
}

dto::Object<dto::CPointDto> CPointDataConv::ToDto(const std::shared_ptr<SPointData>& data) {
    if (!data) return nullptr;
    auto dto = std::make_shared<dto::CPointDto>();
    dto->id = CCommonDataConv::ToDto(data->id);
    dto->backupId = CCommonDataConv::ToDto(data->backupId);
    dto->groupId = CCommonDataConv::ToDto(data->groupId);
    dto->creationTimeUtc = data->creationTimeUtc;
    dto->no = data->no;
    dto->type = ToDtoPointType(data->type);
    dto->prevPointId = CCommonDataConv::ToDtoPtr(data->prevPointId);
    dto->algorithm = ToDtoAlgorithmType(data->algorithm);
    dto->isLongTermArchived = CCommonDataConv::ToDtoBoolean(data->isLongTermArchived);
    return dto;
}

EPointAlgorithm CPointDataConv::FromDtoAlgorithmType(const dto::Enum<dto::EPointAlgorithmDto>& value) {
    // FromDto and ToDto share these rules, so the table alone decides which values convert.
    return AGENTCLIENTLIB_ENUM_FROM_DTO(EPointAlgorithm, kAlgorithmRule, value);
}

EPointType CPointDataConv::FromDtoPointType(const dto::Enum<dto::EPointTypeDto>& value) {
    return AGENTCLIENTLIB_ENUM_FROM_DTO(EPointType, kTypeRule, value);
}

dto::Enum<dto::EPointAlgorithmDto> CPointDataConv::ToDtoAlgorithmType(const EPointAlgorithm& value) {
    return AGENTCLIENTLIB_ENUM_TO_DTO(dto::EPointAlgorithmDto, kAlgorithmRule, value);
}

dto::Enum<dto::EPointTypeDto> CPointDataConv::ToDtoPointType(const EPointType& value) {
    return AGENTCLIENTLIB_ENUM_TO_DTO(dto::EPointTypeDto, kTypeRule, value);
}

}  // namespace agentclientlib::internal
