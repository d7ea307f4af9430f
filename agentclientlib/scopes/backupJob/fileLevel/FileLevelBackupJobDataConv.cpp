/*
 * Converts file-level backup jobs between records and wire objects. FromDto and ToDto hand the
 * shared job data to JobFromDto and JobToDto and supply, through a lambda, only the objects to
 * back up. The objects-info converters keep each of the four string lists null-aware in both
 * directions. The user-profile converters map a null object to an empty pointer and back.
 */
#include "scopes/backupJob/fileLevel/FileLevelBackupJobDataConv.h"

#include "internal/CommonDataConv.h"
#include "scopes/backupJob/JobConvHelpers.h"
#include "scopes/backupJob/JobKindConv.h"

namespace agentclientlib::internal {

namespace {

// This is the writing twin of FromDtoStringVector: an empty pointer becomes a null list, so "not
// set" and "set but empty" stay distinct on the wire.
dto::Vector<dto::String> ToDtoOptionalStringVector(const std::shared_ptr<std::vector<std::string>>& values) {
    if (!values) return std::nullopt;
    return ToDtoStringVector(*values, &CCommonDataConv::ToDtoString);
}

}  // namespace

std::shared_ptr<std::vector<std::string>> FromDtoStringVector(
    const dto::Vector<dto::String>& list, const std::function<std::string(const dto::String&)>& convert) {
    // For example, a null includeMasks reads as an empty pointer, while an empty list reads as a
    // pointer to an empty vector.
    if (!list) return nullptr;
    return std::make_shared<std::vector<std::string>>(FromDtoList(list, convert));
}

std::shared_ptr<SFileLevelBackupJobData> CFileLevelBackupJobDataConv::FromDto(
    const dto::Object<dto::CFileLevelBackupJobDataDto>& dto) {
    return JobFromDto<SFileLevelBackupJobData>(
        dto, [](const dto::CFileLevelBackupJobDataDto& wire, SFileLevelBackupJobData& data) {
            data.objectsForBackup = FromDtoObjectsInfo(wire.objectsForBackup);
        });
}

dto::Object<dto::CFileLevelBackupJobDataDto> CFileLevelBackupJobDataConv::ToDto(
    const std::shared_ptr<SFileLevelBackupJobData>& data) {
    return JobToDto<dto::CFileLevelBackupJobDataDto>(
        data, [](const SFileLevelBackupJobData& job, dto::CFileLevelBackupJobDataDto& wire) {
            wire.objectsForBackup = ToDtoObjectsInfo(job.objectsForBackup);
        });
}

SFileBackupObjectsInfo CFileLevelBackupJobDataConv::FromDtoObjectsInfo(
    const dto::Object<dto::CFileBackupObjectsInfoDto>& dto) {
    // RequireDto refuses a null object, so a job without objectsForBackup fails instead of being
    // read as having no lists.
    const auto& wire = RequireDto(dto);
    SFileBackupObjectsInfo info;
    info.includeDirs = FromDtoStringVector(wire.includeDirs, &CCommonDataConv::FromDtoString);
    info.excludeDirs = FromDtoStringVector(wire.excludeDirs, &CCommonDataConv::FromDtoString);
    info.includeMasks = FromDtoStringVector(wire.includeMasks, &CCommonDataConv::FromDtoString);
    info.excludeMasks = FromDtoStringVector(wire.excludeMasks, &CCommonDataConv::FromDtoString);
    return info;
}

dto::Object<dto::CFileBackupObjectsInfoDto> CFileLevelBackupJobDataConv::ToDtoObjectsInfo(
    const SFileBackupObjectsInfo& info) {
    // An object is built even when all four lists are unset, so the objectsForBackup written by
    // ToDto is a present object.
    auto dto = std::make_shared<dto::CFileBackupObjectsInfoDto>();
    dto->includeDirs = ToDtoOptionalStringVector(info.includeDirs);
    dto->excludeDirs = ToDtoOptionalStringVector(info.excludeDirs);
    dto->includeMasks = ToDtoOptionalStringVector(info.includeMasks);
    dto->excludeMasks = ToDtoOptionalStringVector(info.excludeMasks);
    return dto;
}

std::shared_ptr<SFileBackupUserProfilesObjectInfo> CFileLevelBackupJobDataConv::FromDtoUserProfilesObjectInfo(
    const dto::Object<dto::CFileBackupUserProfilesObjectInfoDto>& dto) {
    if (!dto) return nullptr;
    auto info = std::make_shared<SFileBackupUserProfilesObjectInfo>();
    // A missing mask reads as 0.
    info->elementsMask = ValueOrZero(dto->elementsMask);
    info->isNetworkAccountsExcluded = CCommonDataConv::GetBool(dto->isNetworkAccountsExcluded);
    return info;
}

dto::Object<dto::CFileBackupUserProfilesObjectInfoDto> CFileLevelBackupJobDataConv::ToDtoUserProfilesObjectInfo(
    const std::shared_ptr<SFileBackupUserProfilesObjectInfo>& info) {
    // An empty pointer sends a null object, the mirror of FromDtoUserProfilesObjectInfo reading
    // null as empty.
    if (!info) return nullptr;
    auto dto = std::make_shared<dto::CFileBackupUserProfilesObjectInfoDto>();
    dto->elementsMask = info->elementsMask;
    dto->isNetworkAccountsExcluded = CCommonDataConv::ToDtoBoolean(info->isNetworkAccountsExcluded);
    return dto;
}

}  // namespace agentclientlib::internal
