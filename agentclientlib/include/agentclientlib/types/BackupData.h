#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "agentclientlib/types/RestEnums.h"
#include "agentclientlib/types/Uuid.h"

namespace agentclientlib {

// A backup kept in a repository. Times are seconds since 1970-01-01 UTC.
struct SBackupData {
    CUuid id;
    std::string metaFilename;
    std::string inRepoDirPath;
    std::string inRepoMetaFilepath;
    CUuid repoId;
    CUuid jobId;
    std::string jobName;
    std::string policyTag;
    std::string policyName;
    EDbBackupEncryptionState encryptionState = EDbBackupEncryptionState::Unencrypted;
    std::int64_t creationTimeUtc = 0;
    CUuid backupGroupId;
    std::int64_t metaVersion = 0;
    std::int64_t metaUpdateTimeUtc = 0;
    // Passed through as the backup agent gives it; empty when it gives none.
    std::shared_ptr<std::int32_t> targetType;
};

}  // namespace agentclientlib
