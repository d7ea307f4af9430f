/*
 * Converts a backup between its wire object and the SBackupData record, one member at a time in
 * both directions. Strings and identifiers go through the common converters and the encryption
 * state through its enum converter. The required numbers are unwrapped on the way in and copied on
 * the way out.
 */
#include "scopes/backup/BackupDataConv.h"

#include "internal/CommonDataConv.h"
#include "internal/DataConvHelpers.h"
#include "scopes/enums/EnumDataConvs.h"

namespace agentclientlib::internal {

// Members are filled in key order, so the first bad key of an answer decides the error.
std::shared_ptr<SBackupData> CBackupDataConv::FromDto(const dto::Object<dto::CBackupDto>& dto) {
    // A null wire object gives a null record, and the ToDto direction mirrors this.
    if (!dto) return nullptr;
    auto data = std::make_shared<SBackupData>();
    data->id = CCommonDataConv::FromDto(dto->id);
    data->metaFilename = CCommonDataConv::FromDtoString(dto->metaFilename);
    data->inRepoDirPath = CCommonDataConv::FromDtoString(dto->inRepoDirPath);
    data->inRepoMetaFilepath = CCommonDataConv::FromDtoString(dto->inRepoMetaFilepath);
    data->repoId = CCommonDataConv::FromDto(dto->repoId);
    data->jobId = CCommonDataConv::FromDto(dto->jobId);
    data->jobName = CCommonDataConv::FromDtoString(dto->jobName);
    data->policyTag = CCommonDataConv::FromDtoString(dto->policyTag);
    data->policyName = CCommonDataConv::FromDtoString(dto->policyName);
    data->encryptionState = CDbBackupEncryptionStateDataConv::FromDto(dto->encryptionState);
    // Creation time, meta version and meta update time must be present. Because members are filled
    // in order, a bad identifier or encryption state above fails before these are checked.
    data->creationTimeUtc = GetRequiredValue(dto->creationTimeUtc);
    data->backupGroupId = CCommonDataConv::FromDto(dto->backupGroupId);
    data->metaVersion = GetRequiredValue(dto->metaVersion);
    data->metaUpdateTimeUtc = GetRequiredValue(dto->metaUpdateTimeUtc);
    // targetType is the one optional member: it is copied into a new shared int only when the wire
    // value is present, and stays null otherwise.
    if (dto->targetType) data->targetType = std::make_shared<std::int32_t>(*dto->targetType);
    return data;
}

dto::Object<dto::CBackupDto> CBackupDataConv::ToDto(const std::shared_ptr<SBackupData>& data) {
    if (!data) return nullptr;
    auto dto = std::make_shared<dto::CBackupDto>();
    dto->id = CCommonDataConv::ToDto(data->id);
    dto->metaFilename = CCommonDataConv::ToDtoString(data->metaFilename);
    dto->inRepoDirPath = CCommonDataConv::ToDtoString(data->inRepoDirPath);
    dto->inRepoMetaFilepath = CCommonDataConv::ToDtoString(data->inRepoMetaFilepath);
    dto->repoId = CCommonDataConv::ToDto(data->repoId);
    dto->jobId = CCommonDataConv::ToDto(data->jobId);
    dto->jobName = CCommonDataConv::ToDtoString(data->jobName);
    dto->policyTag = CCommonDataConv::ToDtoString(data->policyTag);
    dto->policyName = CCommonDataConv::ToDtoString(data->policyName);
    dto->encryptionState = CDbBackupEncryptionStateDataConv::ToDto(data->encryptionState);
    // The 64-bit times and version are copied as plain values.
    dto->creationTimeUtc = data->creationTimeUtc;
    dto->backupGroupId = CCommonDataConv::ToDto(data->backupGroupId);
    dto->metaVersion = data->metaVersion;
    dto->metaUpdateTimeUtc = data->metaUpdateTimeUtc;
    // When the record has no targetType, the wire member is left unset.
    if (data->targetType) dto->targetType = *data->targetType;
    return dto;
}

}  // namespace agentclientlib::internal
