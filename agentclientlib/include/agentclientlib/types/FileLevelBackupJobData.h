#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "agentclientlib/types/BackupJobInfo.h"

namespace agentclientlib {

// What a file-level job backs up. An empty pointer is a list that is absent (null on the
// wire); a pointer to an empty vector is an empty list.
struct SFileBackupObjectsInfo {
    std::shared_ptr<std::vector<std::string>> includeDirs;
    std::shared_ptr<std::vector<std::string>> excludeDirs;
    std::shared_ptr<std::vector<std::string>> includeMasks;
    std::shared_ptr<std::vector<std::string>> excludeMasks;
};

struct SFileLevelBackupJobData : SBackupJobCommonData {
    SFileLevelBackupJobData() { shortInfo.mode = EBackupJobMode::FileLevel; }

    SFileBackupObjectsInfo objectsForBackup;
};

// User profiles as a backup object.
struct SFileBackupUserProfilesObjectInfo {
    std::uint32_t elementsMask = 0;
    bool isNetworkAccountsExcluded = true;
};

}  // namespace agentclientlib
