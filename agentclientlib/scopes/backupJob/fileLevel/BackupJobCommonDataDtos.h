/*
 * Declares the wire objects for the settings part of a backup job. CBackupJobCommonDataDto gathers
 * them together with the short info, schedule, GFS, health-check and repository objects declared
 * among the other backup job and repository DTOs. Each struct names its fields to
 * AGENTCLIENTLIB_DTO.
 */
#pragma once

// The configuration that every backup job kind shares, as the backup agent carries it
// under "commonData".

#include "internal/dto/DtoMapping.h"
#include "internal/dto/RestEnumsDto.h"
#include "scopes/backupJob/BackupJobDtos.h"
#include "scopes/backupRepository/BackupRepositoryDtos.h"

namespace agentclientlib::internal::dto {

struct CEncryptionSettingsDto {
    String password;
    String passwordHint;
    AGENTCLIENTLIB_DTO(CEncryptionSettingsDto, password, passwordHint)
};

struct CIndexingInfoDto {
    Enum<EIndexingTypeDto> type;
    Vector<String> folders;
    AGENTCLIENTLIB_DTO(CIndexingInfoDto, type, folders)
};

struct CBackupJobScriptsInfoDto {
    String preJobScript;
    String postJobScript;
    String preFreezeScript;
    String postThawScript;
    // This flag starts as false in a default-built object, as do the flags of
    // CBackupJobValidationParametersDto and CObjectStorageImmutability.
    Boolean ignoreSnapshotScriptsFailures = false;
    UInt64 executionTimeoutSecs;
    AGENTCLIENTLIB_DTO(CBackupJobScriptsInfoDto, preJobScript, postJobScript, preFreezeScript, postThawScript,
                       ignoreSnapshotScriptsFailures, executionTimeoutSecs)
};

struct CRetentionInfoDto {
    UInt64 restorePointsCount;
    UInt64 retainDays;
    AGENTCLIENTLIB_DTO(CRetentionInfoDto, restorePointsCount, retainDays)
};

// The backup agent spells the flag "retiesAllowed".
struct CRetriesInfoDto {
    Boolean retiesAllowed;
    UInt64 attemptsNum;
    UInt64 timeoutMins;
    AGENTCLIENTLIB_DTO(CRetriesInfoDto, retiesAllowed, attemptsNum, timeoutMins)
};

struct CBackupJobValidationParametersDto {
    Boolean ignoreTargetCheck = false;
    Boolean allowObjectStorageOwnerMismatch = false;
    AGENTCLIENTLIB_DTO(CBackupJobValidationParametersDto, ignoreTargetCheck, allowObjectStorageOwnerMismatch)
};

struct CObjectStorageImmutability {
    Boolean isEnabled = false;
    UInt64 intervalDays;
    AGENTCLIENTLIB_DTO(CObjectStorageImmutability, isEnabled, intervalDays)
};

// Sent as commonData inside each job kind's wire object, such as CFileLevelBackupJobDataDto, which
// adds only the kind's own fields beside it.
struct CBackupJobCommonDataDto {
    Object<CBackupJobShortInfoDto> shortInfo;
    Enum<EJobCompressionLevelDto> compressionLevel;
    Enum<EKbBlockSizeDto> blockSize;
    Enum<ESnapshotModeDto> snapshotMode;
    Object<CEncryptionSettingsDto> encryption;
    Object<CIndexingInfoDto> indexing;
    Object<CBackupJobScriptsInfoDto> scripts;
    Object<CRetentionInfoDto> retention;
    // The schedule, health-check and GFS members use the same wire types that RestBackupJobScope
    // reads and writes one at a time by job id.
    Object<CScheduleInfoDto> schedule;
    Object<CHealthCheckInfoDto> healthCheck;
    Object<CRetriesInfoDto> retries;
    Object<CBackupJobValidationParametersDto> validationParameters;
    Object<CGfsConfigDto> gfsConfig;
    Object<CObjectStorageImmutability> objectStorageImmutability;
    Object<CBackupRepositoryDto> repositoryData;
    AGENTCLIENTLIB_DTO(CBackupJobCommonDataDto, shortInfo, compressionLevel, blockSize, snapshotMode, encryption,
                       indexing, scripts, retention, schedule, healthCheck, retries, validationParameters, gfsConfig,
                       objectStorageImmutability, repositoryData)
};

}  // namespace agentclientlib::internal::dto
