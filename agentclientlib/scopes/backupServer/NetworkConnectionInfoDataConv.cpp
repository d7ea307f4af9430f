/*
 * Converts network endpoints between the record and the wire in two forms. One is a required
 * single endpoint, which throws on a null object. The other is a list element, which maps a null
 * object to an empty pointer and back. Both read paths share Fill, so address and port are read
 * the same way either way. The list functions hand the element converters to the generic
 * FromDtoList and ToDtoList helpers.
 */
#include "scopes/backupServer/NetworkConnectionInfoDataConv.h"

#include <stdexcept>

#include "internal/CommonDataConv.h"
#include "internal/DataConvHelpers.h"

namespace agentclientlib::internal {

namespace {

// GetRequiredValue makes a null port fail even for a list element, which may itself be null. The
// address goes through the plain string conversion.
void Fill(SNetworkConnectionInfo& info, const dto::CNetworkConnectionInfoDto& dto) {
    info.address = CCommonDataConv::FromDtoString(dto.address);
    info.port = GetRequiredValue(dto.port);
}

}  // namespace

SNetworkConnectionInfo CNetworkConnectionInfoDataConv::FromDto(const dto::Object<dto::CNetworkConnectionInfoDto>& dto) {
    if (!dto) throw std::runtime_error("DTO shouldn't be null.");
    SNetworkConnectionInfo info;
    Fill(info, *dto);
    return info;
}

std::shared_ptr<SNetworkConnectionInfo> CNetworkConnectionInfoDataConv::FromDtoItem(
    const dto::Object<dto::CNetworkConnectionInfoDto>& dto) {
    if (!dto) return nullptr;
    auto info = std::make_shared<SNetworkConnectionInfo>();
    Fill(*info, *dto);
    return info;
}

dto::Object<dto::CNetworkConnectionInfoDto> CNetworkConnectionInfoDataConv::ToDto(const SNetworkConnectionInfo& info) {
    auto dto = std::make_shared<dto::CNetworkConnectionInfoDto>();
    dto->address = CCommonDataConv::ToDtoString(info.address);
    dto->port = info.port;
    return dto;
}

dto::Object<dto::CNetworkConnectionInfoDto> CNetworkConnectionInfoDataConv::ToDtoItem(
    const std::shared_ptr<SNetworkConnectionInfo>& info) {
    if (!info) return nullptr;
    return ToDto(*info);
}

CNetworkConnectionInfoDataConv::ItemList CNetworkConnectionInfoDataConv::FromDtoList(
    const dto::Vector<dto::Object<dto::CNetworkConnectionInfoDto>>& list) {
    return internal::FromDtoList(list, &FromDtoItem);
}

dto::Vector<dto::Object<dto::CNetworkConnectionInfoDto>> CNetworkConnectionInfoDataConv::ToDtoList(
    const ItemList& infos) {
    return internal::ToDtoList<dto::Object<dto::CNetworkConnectionInfoDto>>(infos, &ToDtoItem);
}

}  // namespace agentclientlib::internal
