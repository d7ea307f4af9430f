#pragma once

#include <memory>

#include "agentclientlib/types/BackupRepositoryData.h"
#include "scopes/backupRepository/BackupRepositoryDtos.h"

namespace agentclientlib::internal {

// Repositories between their wire objects and records. Every FromDto* gives an empty
// pointer for a null object and every pointer-taking ToDto* a null object for an empty
// pointer. Reading fails on the first member the record cannot do without: a null
// required text ("Can't get value from null-pointer to DTO String."), a null flag or size
// ("Can't get value from nullptr pointer"), or an enum or identifier that does not
// convert (their converters' errors, with trace lines).
class CBackupRepositoryDataConv {
public:
    static std::shared_ptr<SBackupRepositoryData> FromDto(const dto::Object<dto::CBackupRepositoryDto>& dto);
    static std::shared_ptr<SBackupRepositorySize> FromDtoSize(const dto::Object<dto::CBackupRepositorySizeDto>& dto);
    static std::shared_ptr<SNetworkShareData> FromDtoNetworkShare(const dto::Object<dto::CNetworkShareDto>& dto);
    static std::shared_ptr<SObjectStorageBucketData> FromDtoObjectStorageBucket(
        const dto::Object<dto::CObjectStorageBucketDto>& dto);
    static std::shared_ptr<SS3CompatStorageBucketConnectionInfo> FromDtoS3CompatInfo(
        const dto::Object<dto::CS3CompatStorageBucketConnectionInfoDto>& dto);

    static dto::Object<dto::CBackupRepositoryDto> ToDto(const std::shared_ptr<SBackupRepositoryData>& data);
    static dto::Object<dto::CBackupRepositorySizeDto> ToDtoSize(const std::shared_ptr<SBackupRepositorySize>& data);
    static dto::Object<dto::CNetworkShareDto> ToDtoNetworkShare(const std::shared_ptr<SNetworkShareData>& data);
    static dto::Object<dto::CObjectStorageBucketDto> ToDtoObjectStorageBucket(
        const std::shared_ptr<SObjectStorageBucketData>& data);
    // Never null.
    static dto::Object<dto::CS3CompatStorageBucketConnectionInfoDto> ToDtoS3CompatInfo(
        const SS3CompatStorageBucketConnectionInfo& data);
    static dto::Object<dto::CS3CompatStorageBucketConnectionInfoDto> ToDtoS3CompatInfoPtr(
        const std::shared_ptr<SS3CompatStorageBucketConnectionInfo>& data);
};

}  // namespace agentclientlib::internal
