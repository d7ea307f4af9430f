/*
 * Declares the wire records of OIBs and their extras as DTO structs, each naming its fields again
 * in AGENTCLIENTLIB_DTO in declaration order. COibDto is one OIB. COibAuxDto carries a list of
 * file-level backup details and a list of disk details, and each disk nests its own volumes.
 * COibSensitiveInfoDto nests one guest-info object. COibDataConv maps each struct to its record
 * and back.
 */
#pragma once

// The JSON bodies of the OIB answers. The wire enums EOibAlgorithmDto and EGfsFlagTypeDto
// are those of the enum table.

#include <string>

#include "internal/dto/CommonDtos.h"
#include "internal/dto/RestEnumsDto.h"

namespace agentclientlib::internal::dto {

struct COibDto {
    Object<CUuidDto> id;
    Object<CUuidDto> objectId;
    Object<CUuidDto> pointId;
    Object<CUuidDto> storageId;
    Object<CUuidDto> prevOibId;
    String insideStorageDir;
    Int64 creationTimeUtc;
    Int64 completionTimeUtc;
    // This is the only field in the file with an initializer, so a fresh COibDto starts as a Full
    // OIB while every other field has none.
    Enum<EOibAlgorithmDto> algorithm = EOibAlgorithmDto::Full;
    Boolean needHealthCheckRepair;
    Boolean isRecheckCorrupted;
    Boolean isMetaCorrupted;
    Boolean isConsistent;
    Boolean isCorrupted;
    Boolean isDecrypted;
    Boolean isEncrypted;
    UInt64 approxSize;
    UInt64 storageSize;
    // Every element must convert to a GFS flag, so one unknown flag makes FromDto fail even though
    // the fields around it are read leniently.
    Vector<Enum<EGfsFlagTypeDto>> gfsFlags;
    AGENTCLIENTLIB_DTO(COibDto, id, objectId, pointId, storageId, prevOibId, insideStorageDir, creationTimeUtc,
                       completionTimeUtc, algorithm, needHealthCheckRepair, isRecheckCorrupted, isMetaCorrupted,
                       isConsistent, isCorrupted, isDecrypted, isEncrypted, approxSize, storageSize, gfsFlags)
};

struct COibVolumeDetailsDto {
    String displayName;
    String devicePath;
    String fsUuid;
    UInt64 size;
    UInt64 offset;
    Boolean isPresentInBackup;
    AGENTCLIENTLIB_DTO(COibVolumeDetailsDto, displayName, devicePath, fsUuid, size, offset, isPresentInBackup)
};

struct COibDiskDetailsDto {
    String displayName;
    UInt64 diskCapacity;
    UInt64 diskNumber;
    Boolean isBootable;
    Boolean isSystem;
    // Each element becomes a volume record through FromDtoVolumeDetails, and a null element gives
    // a default record rather than a failure.
    Vector<Object<COibVolumeDetailsDto>> volumes;
    AGENTCLIENTLIB_DTO(COibDiskDetailsDto, displayName, diskCapacity, diskNumber, isBootable, isSystem, volumes)
};

struct COibFileBackupDetailsDto {
    UInt64 diskCapacity;
    UInt64 volumeSize;
    Vector<String> includedPaths;
    Vector<String> includedMasks;
    Vector<String> excludedPaths;
    Vector<String> excludedMasks;
    Vector<String> includedUserProfilePaths;
    AGENTCLIENTLIB_DTO(COibFileBackupDetailsDto, diskCapacity, volumeSize, includedPaths, includedMasks, excludedPaths,
                       excludedMasks, includedUserProfilePaths)
};

struct COibAuxDto {
    Object<CUuidDto> objectId;
    Object<CUuidDto> oibId;
    Vector<Object<COibFileBackupDetailsDto>> fileLevelBackups;
    Vector<Object<COibDiskDetailsDto>> disks;
    AGENTCLIENTLIB_DTO(COibAuxDto, objectId, oibId, fileLevelBackups, disks)
};

struct COibGuestInfoDto {
    String osName;
    String osType;
    Vector<String> ip;
    String toolsStatus;
    String toolsVersionStatus;
    AGENTCLIENTLIB_DTO(COibGuestInfoDto, osName, osType, ip, toolsStatus, toolsVersionStatus)
};

struct COibSensitiveInfoDto {
    // Signed, unlike the sizes in the other structs, and strict: a null value makes
    // FromDtoSensitiveInfo fail.
    Int64 memoryMb;
    String fqdn;
    String name;
    // A null guest-info object does not fail the sensitive information; it converts to a default
    // guest record.
    Object<COibGuestInfoDto> guestInfo;
    Boolean hasOracle;
    Boolean hasIndex;
    Boolean hasAd;
    Boolean hasExchange;
    Boolean hasSharepoint;
    Boolean hasSql;
    Boolean hasPostgresql;
    AGENTCLIENTLIB_DTO(COibSensitiveInfoDto, memoryMb, fqdn, name, guestInfo, hasOracle, hasIndex, hasAd, hasExchange,
                       hasSharepoint, hasSql, hasPostgresql)
};

}  // namespace agentclientlib::internal::dto
