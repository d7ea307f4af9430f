#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "agentclientlib/types/BackupJobInfo.h"
#include "agentclientlib/types/RestEnums.h"

namespace agentclientlib {

// One object to back up; also one user input to resolve.
struct SVolumeBackupObjectInfo {
    std::string object;
    EVolumeBackupObjectType objType = EVolumeBackupObjectType::Unknown;
};

struct SVolumeBackupObjectsSetInfo {
    std::vector<SVolumeBackupObjectInfo> objects;
    bool shouldBackupEntireMachine = false;
};

// One object as the backup agent resolved it from a user's input.
struct SResolvedObjectInfo {
    std::string sourceInput;
    std::string displayName;
    std::string resolveDetails;
    EVolumeBackupObjectType objectType = EVolumeBackupObjectType::Unknown;
};

// The password travels unchanged (the backup agent checks it); never log it.
struct SAapCredentials {
    std::string login;
    std::string domain;
    std::shared_ptr<std::string> password;
};

struct SOracleArchivedLogsTruncationConfig {
    EArchivedLogsTruncationMode truncationMode = EArchivedLogsTruncationMode::Disabled;
    std::uint64_t sizeGB = 0;
    std::uint64_t lifetimeHours = 0;
};

struct SOracleInfo {
    EAapProcessingType processingType = EAapProcessingType::Disabled;
    SAapCredentials credentials;
    SOracleArchivedLogsTruncationConfig truncationConfig;
    bool useOracleCredential = false;
};

struct SMySQLInfo {
    EAapProcessingType processingType = EAapProcessingType::Disabled;
    SAapCredentials credentials;
    EMySQLAuthType authType = EMySQLAuthType::Password;
    std::string passwordFilePath;
};

struct SPostgreSQLInfo {
    EAapProcessingType processingType = EAapProcessingType::Disabled;
    SAapCredentials credentials;
    EPostgreSQLAuthType authType = EPostgreSQLAuthType::Password;
};

// Application-aware processing; a member is empty when that database kind is not set up.
struct SAapInfo {
    std::shared_ptr<SOracleInfo> oracleInfo;
    std::shared_ptr<SMySQLInfo> mySQLInfo;
    std::shared_ptr<SPostgreSQLInfo> postgreSQLInfo;
};

struct SVolumeLevelBackupJobData : SBackupJobCommonData {
    SVolumeLevelBackupJobData() { shortInfo.mode = EBackupJobMode::VolumeLevel; }

    SVolumeBackupObjectsSetInfo objectsForBackup;
    std::shared_ptr<SAapInfo> aapInfo;
};

}  // namespace agentclientlib
