#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "agentclientlib/types/BackupRepositoryData.h"
#include "agentclientlib/types/RestEnums.h"
#include "agentclientlib/types/Uuid.h"

namespace agentclientlib {

// Times are seconds since the Unix epoch, UTC; sizes are bytes.

// One job session.
struct SJobSessionData {
    CUuid id;
    CUuid jobId;
    CUuid pointId;
    std::uint64_t usn = 0;  // assigned by the backup agent; the list and count filters take the same kind
    std::string jobName;
    EJobSessionState jobState = EJobSessionState::Pending;
    std::int64_t creationTimeUtc = 0;
    std::int64_t startTimeUtc = 0;
    std::int64_t endTimeUtc = 0;
    EJobSessionType type = EJobSessionType::Unknown;
    CUuid retriedSessionId;  // nil when the session retries none
    std::uint16_t percentCompleted = 0;
};

// One log line of a session.
struct SJobSessionLogMsgData {
    EJobSessionLogSeverity severity = EJobSessionLogSeverity::InProgress;
    std::uint64_t updateUsn = 0;
    std::int64_t timestampUtc = 0;
    std::int64_t lastTimestampUtc = 0;
    CUuid cookie;
    std::string text;
};

// Progress and load figures of a running session.
struct SJobSessionProgressDetailsData {
    std::int32_t sourceProcessingLoad = 0;
    std::int32_t sourceReadLoad = 0;
    std::int32_t networkLoad = 0;
    std::int32_t targetLoad = 0;
    bool networkThrottlingEnabled = false;
    bool repositoryThrottlingEnabled = false;
    std::uint64_t readSizeBytes = 0;
    std::int64_t processedSizeBytes = 0;
    std::int64_t transferredSizeBytes = 0;
    std::int64_t processingRateByteInSec = 0;
};

// The repository a session works with.
struct SJobSessionOperationInfoData {
    CUuid repoId;
    std::string repoName;
    EBackupRepositoryType repoType = EBackupRepositoryType::Unknown;
    std::shared_ptr<SBackupRepositorySize> repoSizeInfo;  // empty when the backup agent sent none
    EObjectStorageOperationMode objectStorageOperationMode = EObjectStorageOperationMode::Unknown;
};

// The retry counters of a session.
struct SJobSessionRetriesInfoData {
    bool isLastAttempt = true;
    std::uint64_t totalAttempts = 0;
    std::uint64_t currentAttempt = 0;
};

// Details of a mount session.
struct SJobSessionMountDetailsData {
    std::string mountPoint;
    CUuid oibId;
    SJobSessionOperationInfoData operationInfo;
};

// Details of a session.
struct SJobSessionDetailsData {
    CUuid oibId;
    EOibAlgorithm algorithm = EOibAlgorithm::Full;
    SJobSessionOperationInfoData operationInfo;
    SJobSessionRetriesInfoData retriesInfo;
};

// One waiting session in the queue.
struct SJobSessionInQueueInfoData {
    CUuid id;
    CUuid jobId;
};

}  // namespace agentclientlib
