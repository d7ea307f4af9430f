/*
 * Declares the wire objects of file-level jobs: the shared commonData, the folders and masks to
 * back up, and the user-profiles selection.
 */
#pragma once

#include "internal/dto/DtoMapping.h"
#include "scopes/backupJob/fileLevel/BackupJobCommonDataDtos.h"

namespace agentclientlib::internal::dto {

struct CFileBackupObjectsInfoDto {
    Vector<String> includeDirs;
    Vector<String> excludeDirs;
    Vector<String> includeMasks;
    Vector<String> excludeMasks;
    AGENTCLIENTLIB_DTO(CFileBackupObjectsInfoDto, includeDirs, excludeDirs, includeMasks, excludeMasks)
};

// Body and answer of the file-level job endpoints.
struct CFileLevelBackupJobDataDto {
    Object<CBackupJobCommonDataDto> commonData;
    Object<CFileBackupObjectsInfoDto> objectsForBackup;
    AGENTCLIENTLIB_DTO(CFileLevelBackupJobDataDto, commonData, objectsForBackup)
};

struct CFileBackupUserProfilesObjectInfoDto {
    UInt32 elementsMask;
    // A default-built object holds true here, but ToDtoUserProfilesObjectInfo overwrites the flag
    // from the record.
    Boolean isNetworkAccountsExcluded = true;
    AGENTCLIENTLIB_DTO(CFileBackupUserProfilesObjectInfoDto, elementsMask, isNetworkAccountsExcluded)
};

}  // namespace agentclientlib::internal::dto
