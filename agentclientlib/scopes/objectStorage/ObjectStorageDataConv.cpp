/*
 * Converts object-storage credentials, the S3-compatible connection config, region info and
 * connection-test results between wire and library form. Each credential record embeds a short
 * record of id and storage type. Out-parameter FromDto overloads fill records in place and throw
 * on null, and the pointer-returning overloads map null to null before calling them. Each ToDto
 * builds a new wire object from a record taken by reference, and test results reuse the Nimbrel
 * conversions for result type and certificate info.
 */
#include "scopes/objectStorage/ObjectStorageDataConv.h"
#include "internal/DataConvHelpers.h"

#include <stdexcept>
#include <string>
#include <typeinfo>

#include "internal/CommonDataConv.h"
#include "scopes/backupRepository/BackupRepositoryDataConv.h"
#include "scopes/enums/EnumDataConvs.h"
#include "scopes/nimbrel/NimbrelDataConv.h"

namespace agentclientlib::internal {

namespace {

// Shared text for the null checks that throw; the short record uses its own.
constexpr const char* kNullDto = "DTO shouldn't be null.";

}  // namespace

// Fills id and type of an existing record; since parents call it for their embedded shortData, a
// null shortData fails the whole parent.
void CObjectStorageDataConv::FromDto(const dto::Object<dto::CObjectStorageCredsShortDto>& dto,
                                     SObjectStorageCredsShort& out) {
    // The text names the backup agent's own class of this object.
    if (!dto) throw std::runtime_error("Pointer to CObjectStorageShortInfoDto shouldn't be null.");
    out.id = CCommonDataConv::FromDto(dto->id);
    out.type = CObjectStorageTypeDataConv::FromDto(dto->type);
}

std::shared_ptr<SObjectStorageCredsShort> CObjectStorageDataConv::FromDto(
    const dto::Object<dto::CObjectStorageCredsShortDto>& dto) {
    if (!dto) return nullptr;
    auto data = std::make_shared<SObjectStorageCredsShort>();
    FromDto(dto, *data);
    return data;
}

dto::Object<dto::CObjectStorageCredsShortDto> CObjectStorageDataConv::ToDto(const SObjectStorageCredsShort& data) {
    auto dto = std::make_shared<dto::CObjectStorageCredsShortDto>();
    dto->id = CCommonDataConv::ToDto(data.id);
    dto->type = CObjectStorageTypeDataConv::ToDto(data.type);
    return dto;
}

void CObjectStorageDataConv::FromDto(const dto::Object<dto::CAmazonS3StorageCredsDto>& dto,
                                     SAmazonS3StorageCreds& out) {
    if (!dto) throw std::runtime_error(kNullDto);
    FromDto(dto->shortData, out.shortData);
    out.accessKeyId = CCommonDataConv::FromDtoString(dto->accessKeyId);
    // The secret goes through the pointer form of the string conversion, unlike the key id.
    out.secretAccessKey = CCommonDataConv::FromDtoStringPtr(dto->secretAccessKey);
}

// Null maps to null here, so the out-parameter overload's check can then fire only for shortData.
std::shared_ptr<SAmazonS3StorageCreds> CObjectStorageDataConv::FromDto(
    const dto::Object<dto::CAmazonS3StorageCredsDto>& dto) {
    if (!dto) return nullptr;
    auto data = std::make_shared<SAmazonS3StorageCreds>();
    FromDto(dto, *data);
    return data;
}

dto::Object<dto::CAmazonS3StorageCredsDto> CObjectStorageDataConv::ToDto(const SAmazonS3StorageCreds& data) {
    auto dto = std::make_shared<dto::CAmazonS3StorageCredsDto>();
    dto->shortData = ToDto(data.shortData);
    dto->accessKeyId = CCommonDataConv::ToDtoString(data.accessKeyId);
    dto->secretAccessKey = CCommonDataConv::ToDtoStringPtr(data.secretAccessKey);
    return dto;
}

// Fills its fields directly instead of through an out-parameter overload, but a null shortData
// still throws through the short-record conversion.
std::shared_ptr<SAzureStorageCreds> CObjectStorageDataConv::FromDto(
    const dto::Object<dto::CAzureStorageCredsDto>& dto) {
    if (!dto) return nullptr;
    auto data = std::make_shared<SAzureStorageCreds>();
    FromDto(dto->shortData, data->shortData);
    data->accountName = CCommonDataConv::FromDtoString(dto->accountName);
    data->sharedKey = CCommonDataConv::FromDtoStringPtr(dto->sharedKey);
    return data;
}

dto::Object<dto::CAzureStorageCredsDto> CObjectStorageDataConv::ToDto(const SAzureStorageCreds& data) {
    auto dto = std::make_shared<dto::CAzureStorageCredsDto>();
    dto->shortData = ToDto(data.shortData);
    dto->accountName = CCommonDataConv::ToDtoString(data.accountName);
    dto->sharedKey = CCommonDataConv::ToDtoStringPtr(data.sharedKey);
    return dto;
}

std::shared_ptr<SS3CompatConnectionConfig> CObjectStorageDataConv::FromDto(
    const dto::Object<dto::CS3CompatConnectionConfigDto>& dto) {
    if (!dto) return nullptr;
    auto data = std::make_shared<SS3CompatConnectionConfig>();
    // creds is filled in place, so null creds throw rather than leaving an empty field; bucketInfo
    // must convert to a value or GetValueOrThrow fails the config.
    FromDto(dto->creds, data->creds);
    data->bucketInfo = GetValueOrThrow(CBackupRepositoryDataConv::FromDtoS3CompatInfo(dto->bucketInfo));
    data->regionId = CCommonDataConv::FromDtoString(dto->regionId);
    return data;
}

dto::Object<dto::CS3CompatConnectionConfigDto> CObjectStorageDataConv::ToDto(const SS3CompatConnectionConfig& data) {
    auto dto = std::make_shared<dto::CS3CompatConnectionConfigDto>();
    dto->creds = ToDto(data.creds);
    dto->bucketInfo = CBackupRepositoryDataConv::ToDtoS3CompatInfo(data.bucketInfo);
    dto->regionId = CCommonDataConv::ToDtoString(data.regionId);
    return dto;
}

std::shared_ptr<SObjectStorageRegionInfo> CObjectStorageDataConv::FromDto(
    const dto::Object<dto::CObjectStorageRegionInfoDto>& dto) {
    if (!dto) return nullptr;
    auto data = std::make_shared<SObjectStorageRegionInfo>();
    data->id = CCommonDataConv::FromDtoString(dto->id);
    data->displayName = CCommonDataConv::FromDtoString(dto->displayName);
    return data;
}

// A null result throws since it is returned by value; a null certInfo inside still gives an empty
// pointer.
SObjectStorageTestResult CObjectStorageDataConv::FromDto(const dto::Object<dto::CObjectStorageTestResultDto>& dto) {
    if (!dto) throw std::runtime_error(kNullDto);
    SObjectStorageTestResult result;
    result.type = CNimbrelDataConv::FromDto(dto->type);
    result.certInfo = CNimbrelDataConv::FromDto(dto->certInfo);
    return result;
}

}  // namespace agentclientlib::internal
