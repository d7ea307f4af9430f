#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "agentclientlib/types/FileLevelBackupJobData.h"
#include "scopes/backupJob/fileLevel/FileLevelBackupJobDtos.h"

namespace agentclientlib::internal {

// The reading twin of ToDtoStringVector: an empty pointer for a null list, else every
// element converted, in order.
std::shared_ptr<std::vector<std::string>> FromDtoStringVector(
    const dto::Vector<dto::String>& list, const std::function<std::string(const dto::String&)>& convert);

// File-level jobs between their wire objects and records. The common part is the common
// job data conversion's; a null "objectsForBackup" fails with
// "Pointer to CFileBackupObjectsInfoDto shouldn't be null." (after the common part).
class CFileLevelBackupJobDataConv {
public:
    // null <-> empty pointer
    static std::shared_ptr<SFileLevelBackupJobData> FromDto(const dto::Object<dto::CFileLevelBackupJobDataDto>& dto);
    static dto::Object<dto::CFileLevelBackupJobDataDto> ToDto(const std::shared_ptr<SFileLevelBackupJobData>& data);

    // A null list and an empty pointer map to each other; an empty list stays empty.
    static SFileBackupObjectsInfo FromDtoObjectsInfo(const dto::Object<dto::CFileBackupObjectsInfoDto>& dto);
    static dto::Object<dto::CFileBackupObjectsInfoDto> ToDtoObjectsInfo(const SFileBackupObjectsInfo& info);

    // A null flag reads as false (not as the record's default true).
    static std::shared_ptr<SFileBackupUserProfilesObjectInfo> FromDtoUserProfilesObjectInfo(
        const dto::Object<dto::CFileBackupUserProfilesObjectInfoDto>& dto);
    static dto::Object<dto::CFileBackupUserProfilesObjectInfoDto> ToDtoUserProfilesObjectInfo(
        const std::shared_ptr<SFileBackupUserProfilesObjectInfo>& info);
};

}  // namespace agentclientlib::internal
