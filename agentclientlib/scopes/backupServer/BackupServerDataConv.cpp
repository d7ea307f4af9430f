/*
 * Converts one backup server record to and from its wire object, one field at a time. Each field
 * goes through a helper from CCommonDataConv, and the endpoints go through
 * CNetworkConnectionInfoDataConv. FromDto and ToDto mirror each other, so a field added to the
 * record belongs in both and in the DTO's field list.
 */
#include "scopes/backupServer/BackupServerDataConv.h"

#include "internal/CommonDataConv.h"
#include "scopes/backupServer/NetworkConnectionInfoDataConv.h"

namespace agentclientlib::internal {

std::shared_ptr<SBackupServerData> CBackupServerDataConv::FromDto(const dto::Object<dto::CBackupServerDto>& dto) {
    if (!dto) return nullptr;
    auto data = std::make_shared<SBackupServerData>();
    data->id = CCommonDataConv::FromDto(dto->id);
    data->name = CCommonDataConv::FromDtoString(dto->name);
    // A null endpoint element does not reject the server: FromDtoList converts each element with
    // FromDtoItem, which keeps it as an empty pointer. A null port inside any endpoint still
    // fails.
    data->endpoints = CNetworkConnectionInfoDataConv::FromDtoList(dto->endpoints);
    data->login = CCommonDataConv::FromDtoString(dto->login);
    data->domain = CCommonDataConv::FromDtoString(dto->domain);
    data->fullUsername = CCommonDataConv::FromDtoString(dto->fullUsername);
    data->password = CCommonDataConv::FromDtoStringPtr(dto->password);
    // Reading uses GetBool while writing uses ToDtoBoolean, so what a null isOnlyForRestore turns
    // into is decided by GetBool.
    data->isOnlyForRestore = CCommonDataConv::GetBool(dto->isOnlyForRestore);
    return data;
}

dto::Object<dto::CBackupServerDto> CBackupServerDataConv::ToDto(const std::shared_ptr<SBackupServerData>& data) {
    if (!data) return nullptr;
    auto dto = std::make_shared<dto::CBackupServerDto>();
    dto->id = CCommonDataConv::ToDto(data->id);
    dto->name = CCommonDataConv::ToDtoString(data->name);
    dto->endpoints = CNetworkConnectionInfoDataConv::ToDtoList(data->endpoints);
    dto->login = CCommonDataConv::ToDtoString(data->login);
    dto->domain = CCommonDataConv::ToDtoString(data->domain);
    dto->fullUsername = CCommonDataConv::ToDtoString(data->fullUsername);
    dto->password = CCommonDataConv::ToDtoStringPtr(data->password);
    dto->isOnlyForRestore = CCommonDataConv::ToDtoBoolean(data->isOnlyForRestore);
    return dto;
}

}  // namespace agentclientlib::internal
