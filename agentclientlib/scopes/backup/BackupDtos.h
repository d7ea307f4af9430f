/*
 * The wire shape of a backup. String members default to empty and the encryption state to
 * Unencrypted, while identifiers and numbers start without a value.
 */
#pragma once

#include <string>

#include "internal/dto/CommonDtos.h"
#include "internal/dto/RestEnumsDto.h"

namespace agentclientlib::internal::dto {

// A backup, as the backup endpoints send it.
struct CBackupDto {
    Object<CUuidDto> id;
    String metaFilename = std::string();
    String inRepoDirPath = std::string();
    String inRepoMetaFilepath = std::string();
    Object<CUuidDto> repoId;
    Object<CUuidDto> jobId;
    String jobName = std::string();
    String policyTag = std::string();
    String policyName = std::string();
    Enum<EDbBackupEncryptionStateDto> encryptionState = EDbBackupEncryptionStateDto::Unencrypted;
    // A creation time, meta version or meta update time left unset here makes
    // CBackupDataConv::FromDto fail.
    Int64 creationTimeUtc;
    Object<CUuidDto> backupGroupId;
    Int64 metaVersion;
    Int64 metaUpdateTimeUtc;
    // The only member that the converter carries over when absent rather than rejecting.
    Int32 targetType;
    AGENTCLIENTLIB_DTO(CBackupDto, id, metaFilename, inRepoDirPath, inRepoMetaFilepath, repoId, jobId, jobName,
                       policyTag, policyName, encryptionState, creationTimeUtc, backupGroupId, metaVersion,
                       metaUpdateTimeUtc, targetType)
};

}  // namespace agentclientlib::internal::dto
