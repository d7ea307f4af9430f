/*
 * Declares the wire objects of the volume-level job endpoints, each listing its JSON members
 * through AGENTCLIENTLIB_DTO. The job object nests a common part, an objects set and an AAP info
 * with one part per database kind. The three database parts repeat processingType and credentials,
 * which the converters fill through shared helpers.
 */
#pragma once

#include "internal/dto/DtoMapping.h"
#include "internal/dto/RestEnumsDto.h"
#include "scopes/backupJob/fileLevel/BackupJobCommonDataDtos.h"

namespace agentclientlib::internal::dto {

// One object to back up; also the element of a resolution request.
struct CVolumeBackupObjectInfoDto {
    String object;
    Enum<EVolumeBackupObjectTypeDto> objType;
    AGENTCLIENTLIB_DTO(CVolumeBackupObjectInfoDto, object, objType)
};

struct CVolumeBackupObjectsSetInfoDto {
    Vector<Object<CVolumeBackupObjectInfoDto>> objects;
    // Starts false in a new object; ToDtoVolumeBackupObjectsSetInfo always overwrites it.
    Boolean shouldBackupEntireMachine = false;
    AGENTCLIENTLIB_DTO(CVolumeBackupObjectsSetInfoDto, objects, shouldBackupEntireMachine)
};

// An element of the resolution answer; its type key is "objectType", not "objType".
struct CResolvedObjectInfoDto {
    String sourceInput;
    String displayName;
    String resolveDetails;
    Enum<EVolumeBackupObjectTypeDto> objectType;
    AGENTCLIENTLIB_DTO(CResolvedObjectInfoDto, sourceInput, displayName, resolveDetails, objectType)
};

struct CAapCredentialsDto {
    String login;
    String domain;
    // The only credentials member carried with the pointer string converters; login and domain are
    // required on read.
    String password;
    AGENTCLIENTLIB_DTO(CAapCredentialsDto, login, domain, password)
};

struct COracleArchivedLogsTruncationConfigDto {
    Enum<EArchivedLogsTruncationModeDto> truncationMode;
    UInt64 sizeGB;
    UInt64 lifetimeHours;
    AGENTCLIENTLIB_DTO(COracleArchivedLogsTruncationConfigDto, truncationMode, sizeGB, lifetimeHours)
};

struct COracleInfoDto {
    Enum<EAapProcessingTypeDto> processingType;
    // Read by value through RequireDto in each database kind, so none of the three can be read
    // without credentials.
    Object<CAapCredentialsDto> credentials;
    Object<COracleArchivedLogsTruncationConfigDto> truncationConfig;
    Boolean useOracleCredential = false;
    AGENTCLIENTLIB_DTO(COracleInfoDto, processingType, credentials, truncationConfig, useOracleCredential)
};

struct CMySQLInfoDto {
    Enum<EAapProcessingTypeDto> processingType;
    Object<CAapCredentialsDto> credentials;
    Enum<EMySQLAuthTypeDto> authType;
    // Required on read regardless of authType.
    String passwordFilePath;
    AGENTCLIENTLIB_DTO(CMySQLInfoDto, processingType, credentials, authType, passwordFilePath)
};

struct CPostgreSQLInfoDto {
    Enum<EAapProcessingTypeDto> processingType;
    Object<CAapCredentialsDto> credentials;
    Enum<EPostgreSQLAuthTypeDto> authType;
    AGENTCLIENTLIB_DTO(CPostgreSQLInfoDto, processingType, credentials, authType)
};

struct CAapInfoDto {
    // Each part may be null; it then reads as an empty pointer and is written back as null.
    Object<COracleInfoDto> oracleInfo;
    Object<CMySQLInfoDto> mySQLInfo;
    Object<CPostgreSQLInfoDto> postgreSQLInfo;
    AGENTCLIENTLIB_DTO(CAapInfoDto, oracleInfo, mySQLInfo, postgreSQLInfo)
};

// Body and answer of the volume-level job endpoints.
struct CVolumeLevelBackupJobDataDto {
    // commonData is left to the common job converters; objectsForBackup is required on read, while
    // aapInfo may be null.
    Object<CBackupJobCommonDataDto> commonData;
    Object<CVolumeBackupObjectsSetInfoDto> objectsForBackup;
    Object<CAapInfoDto> aapInfo;
    AGENTCLIENTLIB_DTO(CVolumeLevelBackupJobDataDto, commonData, objectsForBackup, aapInfo)
};

}  // namespace agentclientlib::internal::dto
