/*
 * Converts backup repositories and their nested parts (size, network share, object storage bucket
 * and its S3-compatible connection info) between DTO objects and records. FromDto and ToDto call
 * one method per nested part in the same member order. Every pointer-held part maps null to an
 * empty pointer and back. The S3 info has two writers: a by-reference one that always builds an
 * object, and a pointer form that adds the null check in front of it.
 */
#include "scopes/backupRepository/BackupRepositoryDataConv.h"

#include "internal/CommonDataConv.h"
#include "internal/DataConvHelpers.h"
#include "scopes/enums/EnumDataConvs.h"

namespace agentclientlib::internal {

// Members are filled in key order, so the first bad key of an answer decides the error.

std::shared_ptr<SBackupRepositoryData> CBackupRepositoryDataConv::FromDto(
    const dto::Object<dto::CBackupRepositoryDto>& dto) {
    if (!dto) return nullptr;
    auto data = std::make_shared<SBackupRepositoryData>();
    // id goes through the identifier converter and must convert; serverId below uses the pointer
    // form instead.
    data->id = CCommonDataConv::FromDto(dto->id);
    data->name = CCommonDataConv::FromDtoStringRequired(dto->name);
    data->originalName = CCommonDataConv::FromDtoStringRequired(dto->originalName);
    data->type = CRepositoryTypeDataConv::FromDto(dto->type);
    data->location = CCommonDataConv::FromDtoStringRequired(dto->location);
    data->displayLocation = CCommonDataConv::FromDtoStringRequired(dto->displayLocation);
    data->serverId = CCommonDataConv::FromDtoPtr(dto->serverId);
    // The three nested parts are each optional and come back as empty pointers for a null object.
    data->networkShare = FromDtoNetworkShare(dto->networkShare);
    data->objectStorageBucket = FromDtoObjectStorageBucket(dto->objectStorageBucket);
    data->size = FromDtoSize(dto->size);
    // Both flags go through GetRequiredValue, so a null flag fails the read even though the DTO
    // declares false as its initial value.
    data->isForImport = GetRequiredValue(dto->isForImport);
    data->hasOriginalRepository = GetRequiredValue(dto->hasOriginalRepository);
    return data;
}

std::shared_ptr<SBackupRepositorySize> CBackupRepositoryDataConv::FromDtoSize(
    const dto::Object<dto::CBackupRepositorySizeDto>& dto) {
    if (!dto) return nullptr;
    auto data = std::make_shared<SBackupRepositorySize>();
    data->totalSpace = GetRequiredValue(dto->totalSpace);
    data->freeSpace = GetRequiredValue(dto->freeSpace);
    return data;
}

std::shared_ptr<SNetworkShareData> CBackupRepositoryDataConv::FromDtoNetworkShare(
    const dto::Object<dto::CNetworkShareDto>& dto) {
    if (!dto) return nullptr;
    auto data = std::make_shared<SNetworkShareData>();
    data->type = CNetworkShareTypeDataConv::FromDto(dto->type);
    data->directory = CCommonDataConv::FromDtoStringRequired(dto->directory);
    data->username = CCommonDataConv::FromDtoStringRequired(dto->username);
    // password and options use the pointer forms; directory, username and domain are required.
    data->password = CCommonDataConv::FromDtoStringPtr(dto->password);
    data->domain = CCommonDataConv::FromDtoStringRequired(dto->domain);
    data->options = CCommonDataConv::FromDtoStringPtr(dto->options);
    return data;
}

std::shared_ptr<SObjectStorageBucketData> CBackupRepositoryDataConv::FromDtoObjectStorageBucket(
    const dto::Object<dto::CObjectStorageBucketDto>& dto) {
    if (!dto) return nullptr;
    auto data = std::make_shared<SObjectStorageBucketData>();
    data->credsId = CCommonDataConv::FromDto(dto->credsId);
    data->providerType = CObjectStorageTypeDataConv::FromDto(dto->providerType);
    data->s3CompatInfo = FromDtoS3CompatInfo(dto->s3CompatInfo);
    data->regionId = CCommonDataConv::FromDtoStringRequired(dto->regionId);
    data->bucketName = CCommonDataConv::FromDtoStringRequired(dto->bucketName);
    data->folderName = CCommonDataConv::FromDtoStringRequired(dto->folderName);
    return data;
}

std::shared_ptr<SS3CompatStorageBucketConnectionInfo> CBackupRepositoryDataConv::FromDtoS3CompatInfo(
    const dto::Object<dto::CS3CompatStorageBucketConnectionInfoDto>& dto) {
    if (!dto) return nullptr;
    auto data = std::make_shared<SS3CompatStorageBucketConnectionInfo>();
    // Unlike every other text in this file, these use plain FromDtoString rather than the Required
    // form.
    data->apiEndpoint = CCommonDataConv::FromDtoString(dto->apiEndpoint);
    data->fingerprint = CCommonDataConv::FromDtoString(dto->fingerprint);
    return data;
}

dto::Object<dto::CBackupRepositoryDto> CBackupRepositoryDataConv::ToDto(
    const std::shared_ptr<SBackupRepositoryData>& data) {
    if (!data) return nullptr;
    auto dto = std::make_shared<dto::CBackupRepositoryDto>();
    dto->id = CCommonDataConv::ToDto(data->id);
    dto->name = CCommonDataConv::ToDtoString(data->name);
    dto->originalName = CCommonDataConv::ToDtoString(data->originalName);
    dto->type = CRepositoryTypeDataConv::ToDto(data->type);
    dto->location = CCommonDataConv::ToDtoString(data->location);
    dto->displayLocation = CCommonDataConv::ToDtoString(data->displayLocation);
    dto->serverId = CCommonDataConv::ToDtoPtr(data->serverId);
    dto->networkShare = ToDtoNetworkShare(data->networkShare);
    dto->objectStorageBucket = ToDtoObjectStorageBucket(data->objectStorageBucket);
    dto->size = ToDtoSize(data->size);
    dto->isForImport = CCommonDataConv::ToDtoBoolean(data->isForImport);
    dto->hasOriginalRepository = CCommonDataConv::ToDtoBoolean(data->hasOriginalRepository);
    return dto;
}

dto::Object<dto::CBackupRepositorySizeDto> CBackupRepositoryDataConv::ToDtoSize(
    const std::shared_ptr<SBackupRepositorySize>& data) {
    if (!data) return nullptr;
    auto dto = std::make_shared<dto::CBackupRepositorySizeDto>();
    // Copied straight across; both are Int64 on the wire.
    dto->totalSpace = data->totalSpace;
    dto->freeSpace = data->freeSpace;
    return dto;
}

dto::Object<dto::CNetworkShareDto> CBackupRepositoryDataConv::ToDtoNetworkShare(
    const std::shared_ptr<SNetworkShareData>& data) {
    if (!data) return nullptr;
    auto dto = std::make_shared<dto::CNetworkShareDto>();
    dto->type = CNetworkShareTypeDataConv::ToDto(data->type);
    dto->directory = CCommonDataConv::ToDtoString(data->directory);
    dto->username = CCommonDataConv::ToDtoString(data->username);
    dto->password = CCommonDataConv::ToDtoStringPtr(data->password);
    dto->domain = CCommonDataConv::ToDtoString(data->domain);
    dto->options = CCommonDataConv::ToDtoStringPtr(data->options);
    return dto;
}

dto::Object<dto::CObjectStorageBucketDto> CBackupRepositoryDataConv::ToDtoObjectStorageBucket(
    const std::shared_ptr<SObjectStorageBucketData>& data) {
    if (!data) return nullptr;
    auto dto = std::make_shared<dto::CObjectStorageBucketDto>();
    dto->credsId = CCommonDataConv::ToDto(data->credsId);
    dto->providerType = CObjectStorageTypeDataConv::ToDto(data->providerType);
    // The pointer form, so a bucket with no S3-compatible info is written with null there.
    dto->s3CompatInfo = ToDtoS3CompatInfoPtr(data->s3CompatInfo);
    dto->regionId = CCommonDataConv::ToDtoString(data->regionId);
    dto->bucketName = CCommonDataConv::ToDtoString(data->bucketName);
    dto->folderName = CCommonDataConv::ToDtoString(data->folderName);
    return dto;
}

dto::Object<dto::CS3CompatStorageBucketConnectionInfoDto> CBackupRepositoryDataConv::ToDtoS3CompatInfo(
    const SS3CompatStorageBucketConnectionInfo& data) {
    // Always builds an object; callers holding a pointer that may be empty go through
    // ToDtoS3CompatInfoPtr.
    auto dto = std::make_shared<dto::CS3CompatStorageBucketConnectionInfoDto>();
    dto->apiEndpoint = CCommonDataConv::ToDtoString(data.apiEndpoint);
    dto->fingerprint = CCommonDataConv::ToDtoString(data.fingerprint);
    return dto;
}

dto::Object<dto::CS3CompatStorageBucketConnectionInfoDto> CBackupRepositoryDataConv::ToDtoS3CompatInfoPtr(
    const std::shared_ptr<SS3CompatStorageBucketConnectionInfo>& data) {
    if (!data) return nullptr;
    return ToDtoS3CompatInfo(*data);
}

}  // namespace agentclientlib::internal
