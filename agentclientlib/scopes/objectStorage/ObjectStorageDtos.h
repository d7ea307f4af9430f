/*
 * Wire shapes of the object-storage records: a short credential header with identifier and storage
 * kind; Amazon S3 and Azure credentials, each nesting that header as shortData beside their
 * secrets; an S3-compatible connection config that nests S3 credentials with bucket info and a
 * region; region entries; and the outcome of a connection test with certificate details.
 * CObjectStorageDataConv turns each of them into and out of library records.
 */
#pragma once

#include "internal/dto/CommonDtos.h"
#include "internal/dto/RestEnumsDto.h"
#include "scopes/backupRepository/BackupRepositoryDtos.h"
#include "scopes/nimbrel/NimbrelDtos.h"

namespace agentclientlib::internal::dto {

struct CObjectStorageCredsShortDto {
    Object<CUuidDto> id;
    Enum<EObjectStorageTypeDto> type;
    AGENTCLIENTLIB_DTO(CObjectStorageCredsShortDto, id, type)
};

struct CAmazonS3StorageCredsDto {
    Object<CObjectStorageCredsShortDto> shortData;
    String accessKeyId;
    String secretAccessKey;
    AGENTCLIENTLIB_DTO(CAmazonS3StorageCredsDto, shortData, accessKeyId, secretAccessKey)
};

struct CAzureStorageCredsDto {
    Object<CObjectStorageCredsShortDto> shortData;
    String accountName;
    String sharedKey;
    AGENTCLIENTLIB_DTO(CAzureStorageCredsDto, shortData, accountName, sharedKey)
};

struct CS3CompatConnectionConfigDto {
    Object<CAmazonS3StorageCredsDto> creds;
    Object<CS3CompatStorageBucketConnectionInfoDto> bucketInfo;
    String regionId;
    AGENTCLIENTLIB_DTO(CS3CompatConnectionConfigDto, creds, bucketInfo, regionId)
};

struct CObjectStorageRegionInfoDto {
    String id;
    String displayName;
    AGENTCLIENTLIB_DTO(CObjectStorageRegionInfoDto, id, displayName)
};

struct CObjectStorageTestResultDto {
    Enum<ENimbrelEditResultTypeDto> type;
    Object<CCloudCertificateInfoDto> certInfo;
    AGENTCLIENTLIB_DTO(CObjectStorageTestResultDto, type, certInfo)
};

}  // namespace agentclientlib::internal::dto
