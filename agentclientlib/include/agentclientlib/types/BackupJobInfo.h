#pragma once

// A backup job as a whole: its short information, the configuration that every job kind
// shares, and what starting or validating a job exchanges.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "agentclientlib/exc/RestExceptions.h"
#include "agentclientlib/types/BackupJobScheduleInfo.h"
#include "agentclientlib/types/BackupRepositoryData.h"
#include "agentclientlib/types/RestEnums.h"
#include "agentclientlib/types/Uuid.h"

namespace agentclientlib {

struct SBackupJobShortInfo {
    CUuid id;
    std::string name;
    CUuid repoId;
    EBackupJobMode mode = EBackupJobMode::Unknown;
    std::string displayMode;
    std::int64_t creationTimeUtc = 0;  // the backup agent's value, passed through
};

struct SEncryptionSettings {
    std::shared_ptr<std::string> password;
    std::shared_ptr<std::string> passwordHint;
};

struct SIndexingInfo {
    EIndexingType type = EIndexingType::Disabled;
    std::vector<std::string> folders;
};

// The scripts are the backup agent's to run and check; they travel unchanged.
struct SBackupJobScriptsInfo {
    std::string preJobScript;
    std::string postJobScript;
    std::string preFreezeScript;
    std::string postThawScript;
    std::shared_ptr<bool> ignoreSnapshotScriptsFailures;
    std::shared_ptr<std::uint64_t> executionTimeoutSecs;
};

// On the wire the flag is "retiesAllowed".
struct SRetriesInfo {
    bool retriesAllowed = true;
    std::uint64_t attemptsNum = 0;
    std::uint64_t timeoutMins = 10;
};

struct SObjectStorageImmutability {
    bool isEnabled = false;
    std::uint64_t intervalDays = 0;
};

struct SBackupJobValidationParameters {
    bool ignoreTargetCheck = false;
    bool allowObjectStorageOwnerMismatch = false;
};

// What file-level and volume-level jobs share. The short information is its first member;
// the job kinds derive from this record and set `shortInfo.mode`.
struct SBackupJobCommonData {
    SBackupJobShortInfo shortInfo;
    EJobCompressionLevel compressionLevel = EJobCompressionLevel::Lz4;
    EKbBlockSize blockSize = EKbBlockSize::kb1024;
    ESnapshotMode snapshotMode = ESnapshotMode::Default;
    std::shared_ptr<SEncryptionSettings> encryption;
    SIndexingInfo indexing;
    SBackupJobScriptsInfo scripts;
    SRetentionInfo retention;
    SScheduleInfo schedule;
    SGfsConfig gfsConfig;
    SHealthCheckInfo healthCheck;
    SRetriesInfo retries;
    SObjectStorageImmutability objectStorageImmutability;
    std::shared_ptr<SBackupJobValidationParameters> validationParameters;
    // Filled when the job is read from the backup agent, so that it survives a read,
    // validate or update round trip.
    std::shared_ptr<SBackupRepositoryData> repositoryData;
};

enum class EJobStartPriorityMode : std::int32_t { Normal = 0, High = 1 };

// An empty member is sent as null: the backup agent then uses its own setting.
struct SBackupJobStartOptions {
    std::shared_ptr<bool> retriesEnabled;
    std::shared_ptr<EJobStartPriorityMode> priority;
    std::shared_ptr<bool> forceActiveFull;
    std::shared_ptr<bool> snapshotRequired;
};

struct SBackupJobStartResult {
    std::shared_ptr<CUuid> sessionId;
    EStartJobResult result = EStartJobResult::Unknown;
};

// One message of a validation answer; any of the three may be absent.
struct SBackupJobValidationResult {
    std::shared_ptr<std::string> info;
    std::shared_ptr<std::string> warn;
    std::shared_ptr<exc::CRestServerError> error;
};

// The order of the job list.
enum class EFindAllSort : std::int32_t { No = 0, Time = 1, Name = 2 };

}  // namespace agentclientlib
