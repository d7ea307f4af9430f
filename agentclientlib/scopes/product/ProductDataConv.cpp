/*
 * Converts product data between the library's records and the REST API's DTOs, in both directions.
 * The capability flags go through one table of paired member pointers, so reading and writing
 * cover the same flags in the same order. Product info is converted field by field and hands its
 * capabilities to the flag conversion. Because that conversion throws on a null object, an info
 * answer without capabilities fails as a whole instead of giving a partial record.
 */
#include "scopes/product/ProductDataConv.h"

#include <stdexcept>
#include <utility>

#include "internal/CommonDataConv.h"

namespace agentclientlib::internal {

namespace {

// The carried flags, in key order.
constexpr std::pair<bool SProductCapabilities::*, dto::Boolean dto::CProductCapabilitiesDto::*> kFlags[] = {
    {&SProductCapabilities::isMeskSupported, &dto::CProductCapabilitiesDto::isMeskSupported},
    {&SProductCapabilities::isMeskSealedModeSupported, &dto::CProductCapabilitiesDto::isMeskSealedModeSupported},
    {&SProductCapabilities::isDalm2Supported, &dto::CProductCapabilitiesDto::isDalm2Supported},
    {&SProductCapabilities::isAdvancedTaskSessLoggingSupp,
     &dto::CProductCapabilitiesDto::isAdvancedTaskSessLoggingSupp},
    {&SProductCapabilities::isServerTooBusySupported, &dto::CProductCapabilitiesDto::isServerTooBusySupported},
    {&SProductCapabilities::convertJobOptionsToHaskorFormat,
     &dto::CProductCapabilitiesDto::convertJobOptionsToHaskorFormat},
    {&SProductCapabilities::haskorSideTransformAware, &dto::CProductCapabilitiesDto::haskorSideTransformAware},
    {&SProductCapabilities::jobSessionLogUpdate, &dto::CProductCapabilitiesDto::jobSessionLogUpdate},
    {&SProductCapabilities::isStgV12Supported, &dto::CProductCapabilitiesDto::isStgV12Supported},
    {&SProductCapabilities::isNfsSupported, &dto::CProductCapabilitiesDto::isNfsSupported},
    {&SProductCapabilities::isBlockDeviceSnapshotSupported,
     &dto::CProductCapabilitiesDto::isBlockDeviceSnapshotSupported},
    {&SProductCapabilities::isAgentTlsSupported, &dto::CProductCapabilitiesDto::isAgentTlsSupported},
    {&SProductCapabilities::isStgV13Supported, &dto::CProductCapabilitiesDto::isStgV13Supported},
};

}  // namespace

// Each table entry reads one DTO Boolean through its key pointer and stores the converted bool
// through the matching record pointer. A flag missing from kFlags keeps the record's default.
SProductCapabilities CProductDataConv::FromDto(const dto::Object<dto::CProductCapabilitiesDto>& dto) {
    // Product-info reading passes through here too, so a null capabilities object there raises
    // this error rather than giving a null pointer.
    if (!dto) throw std::runtime_error("DTO shouldn't be null.");
    SProductCapabilities capabilities;
    // The structured binding splits each pair into its record member pointer (flag) and its DTO
    // member pointer (key).
    for (const auto& [flag, key] : kFlags) capabilities.*flag = CCommonDataConv::GetBool((*dto).*key);
    return capabilities;
}

std::shared_ptr<SProductInfoData> CProductDataConv::FromDto(const dto::Object<dto::CProductInfoDto>& dto) {
    if (!dto) return nullptr;
    auto info = std::make_shared<SProductInfoData>();
    info->productId = CCommonDataConv::FromDto(dto->productId);
    info->agentId = CCommonDataConv::FromDto(dto->agentId);
    info->versionStr = CCommonDataConv::FromDtoString(dto->versionStr);
    info->editionStr = CCommonDataConv::FromDtoString(dto->editionStr);
    info->fullName = CCommonDataConv::FromDtoString(dto->fullName);
    // Throws when the answer has no capabilities object, even though a null info object itself
    // gives nullptr above.
    info->capabilities = FromDto(dto->capabilities);
    return info;
}

// Builds a new DTO and sets both of its fields from the parameters.
dto::Object<dto::CGrabLogsParamsDto> CProductDataConv::ToDto(const SGrabLogsParams& params) {
    auto dto = std::make_shared<dto::CGrabLogsParamsDto>();
    dto->path = CCommonDataConv::ToDtoString(params.path);
    dto->isKelvOnly = CCommonDataConv::ToDtoBoolean(params.isKelvOnly);
    return dto;
}

// Walks the same table in the other direction, so it writes exactly the flags that FromDto reads.
dto::Object<dto::CProductCapabilitiesDto> CProductDataConv::ToDto(const SProductCapabilities& capabilities) {
    auto dto = std::make_shared<dto::CProductCapabilitiesDto>();
    for (const auto& [flag, key] : kFlags) (*dto).*key = CCommonDataConv::ToDtoBoolean(capabilities.*flag);
    return dto;
}

// A null record gives a null object, which matches FromDto's handling of a null DTO.
dto::Object<dto::CProductInfoDto> CProductDataConv::ToDto(const std::shared_ptr<SProductInfoData>& info) {
    if (!info) return nullptr;
    auto dto = std::make_shared<dto::CProductInfoDto>();
    dto->productId = CCommonDataConv::ToDto(info->productId);
    dto->agentId = CCommonDataConv::ToDto(info->agentId);
    dto->versionStr = CCommonDataConv::ToDtoString(info->versionStr);
    dto->editionStr = CCommonDataConv::ToDtoString(info->editionStr);
    dto->fullName = CCommonDataConv::ToDtoString(info->fullName);
    // Always written, because the record holds its capabilities by value.
    dto->capabilities = ToDto(info->capabilities);
    return dto;
}

}  // namespace agentclientlib::internal
