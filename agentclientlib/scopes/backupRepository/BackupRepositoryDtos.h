/*
 * Declares the wire objects of the repository endpoints: the repository itself and its size,
 * network share, object storage bucket and S3-compatible connection parts, each listing its JSON
 * members through AGENTCLIENTLIB_DTO. Several members have initial values (empty texts, Unknown
 * enums, -1 sizes, false flags) that a new object holds until the converters assign every member.
 */
#pragma once

#include <string>

#include "internal/dto/CommonDtos.h"
#include "internal/dto/RestEnumsDto.h"

namespace agentclientlib::internal::dto {

struct CBackupRepositorySizeDto {
    // -1 is only the value of a new object; ToDtoSize overwrites both members.
    Int64 totalSpace = -1;
    Int64 freeSpace = -1;
    AGENTCLIENTLIB_DTO(CBackupRepositorySizeDto, totalSpace, freeSpace)
};

struct CNetworkShareDto {
    // Unknown until set; ToDtoNetworkShare overwrites every member of this object.
    Enum<ENetworkShareTypeDto> type = ENetworkShareTypeDto::Unknown;
    String directory = std::string();
    String username = std::string();
    String password = std::string();
    String domain = std::string();
    String options = std::string();
    AGENTCLIENTLIB_DTO(CNetworkShareDto, type, directory, username, password, domain, options)
};

struct CS3CompatStorageBucketConnectionInfoDto {
    String apiEndpoint;
    String fingerprint;
    AGENTCLIENTLIB_DTO(CS3CompatStorageBucketConnectionInfoDto, apiEndpoint, fingerprint)
};

struct CObjectStorageBucketDto {
    Object<CUuidDto> credsId;
    Enum<EObjectStorageTypeDto> providerType;
    // Held as an object so that a bucket with no S3-compatible info can carry null.
    Object<CS3CompatStorageBucketConnectionInfoDto> s3CompatInfo;
    String regionId = std::string();
    String bucketName = std::string();
    String folderName = std::string();
    AGENTCLIENTLIB_DTO(CObjectStorageBucketDto, credsId, providerType, s3CompatInfo, regionId, bucketName, folderName)
};

// A backup repository, as the repository endpoints send and take it.
struct CBackupRepositoryDto {
    Object<CUuidDto> id;
    String name = std::string();
    String originalName = std::string();
    Enum<EBackupRepositoryTypeDto> type = EBackupRepositoryTypeDto::Unknown;
    String location = std::string();
    String displayLocation = std::string();
    // May be null, unlike id, which the reader requires.
    Object<CUuidDto> serverId;
    Object<CNetworkShareDto> networkShare;
    Object<CObjectStorageBucketDto> objectStorageBucket;
    Object<CBackupRepositorySizeDto> size;
    Boolean isForImport = false;
    Boolean hasOriginalRepository = false;
    AGENTCLIENTLIB_DTO(CBackupRepositoryDto, id, name, originalName, type, location, displayLocation, serverId,
                       networkShare, objectStorageBucket, size, isForImport, hasOriginalRepository)
};

}  // namespace agentclientlib::internal::dto
