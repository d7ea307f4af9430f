#pragma once

#include <memory>

#include "agentclientlib/types/ObjectStorageData.h"
#include "scopes/objectStorage/ObjectStorageDtos.h"

namespace agentclientlib::internal {

// Object-storage records between their wire form and the library's records. The
// overloads that return a shared pointer give an empty one for a null object; those
// that fill a record in place, and the test result, refuse a null object. Nothing is
// caught: the identifier, kind and outcome conversions fail with their own errors.
class CObjectStorageDataConv {
public:
    // A null object: "Pointer to CObjectStorageShortInfoDto shouldn't be null."
    static void FromDto(const dto::Object<dto::CObjectStorageCredsShortDto>& dto, SObjectStorageCredsShort& out);
    static std::shared_ptr<SObjectStorageCredsShort> FromDto(const dto::Object<dto::CObjectStorageCredsShortDto>& dto);
    static dto::Object<dto::CObjectStorageCredsShortDto> ToDto(const SObjectStorageCredsShort& data);

    // A null object: "DTO shouldn't be null."
    static void FromDto(const dto::Object<dto::CAmazonS3StorageCredsDto>& dto, SAmazonS3StorageCreds& out);
    static std::shared_ptr<SAmazonS3StorageCreds> FromDto(const dto::Object<dto::CAmazonS3StorageCredsDto>& dto);
    static dto::Object<dto::CAmazonS3StorageCredsDto> ToDto(const SAmazonS3StorageCreds& data);

    static std::shared_ptr<SAzureStorageCreds> FromDto(const dto::Object<dto::CAzureStorageCredsDto>& dto);
    static dto::Object<dto::CAzureStorageCredsDto> ToDto(const SAzureStorageCreds& data);

    // "creds" and "bucketInfo" are required.
    static std::shared_ptr<SS3CompatConnectionConfig> FromDto(
        const dto::Object<dto::CS3CompatConnectionConfigDto>& dto);
    static dto::Object<dto::CS3CompatConnectionConfigDto> ToDto(const SS3CompatConnectionConfig& data);

    static std::shared_ptr<SObjectStorageRegionInfo> FromDto(const dto::Object<dto::CObjectStorageRegionInfoDto>& dto);

    // A null object: "DTO shouldn't be null."
    static SObjectStorageTestResult FromDto(const dto::Object<dto::CObjectStorageTestResultDto>& dto);
};

}  // namespace agentclientlib::internal
