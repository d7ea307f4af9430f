#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "agentclientlib/types/RestEnums.h"
#include "agentclientlib/types/Uuid.h"

namespace agentclientlib {

// Space figures of a repository; the backup agent sends -1 for a figure it does not know.
struct SBackupRepositorySize {
    std::int64_t totalSpace = 0;
    std::int64_t freeSpace = 0;
};

// Settings of a network-share repository. The password and options are optional: an
// empty pointer travels as null, a pointer to "" as an empty text.
struct SNetworkShareData {
    ENetworkShareType type{};
    std::string directory;
    std::string username;
    std::shared_ptr<std::string> password;
    std::string domain;
    std::shared_ptr<std::string> options;
};

// Connection data of an S3-compatible endpoint.
struct SS3CompatStorageBucketConnectionInfo {
    std::string apiEndpoint;
    std::string fingerprint;
};

// Settings of an object-storage repository.
struct SObjectStorageBucketData {
    CUuid credsId;
    EObjectStorageType providerType{};
    std::shared_ptr<SS3CompatStorageBucketConnectionInfo> s3CompatInfo;
    std::string regionId;
    std::string bucketName;
    std::string folderName;
};

// A backup repository. A new record holds type 0, which is no repository type: it
// cannot be sent before the type is set.
struct SBackupRepositoryData {
    CUuid id;
    std::string name;
    std::string originalName;
    EBackupRepositoryType type{};
    std::string location;
    std::string displayLocation;
    std::shared_ptr<CUuid> serverId;
    std::shared_ptr<SNetworkShareData> networkShare;
    std::shared_ptr<SObjectStorageBucketData> objectStorageBucket;
    std::shared_ptr<SBackupRepositorySize> size;
    bool isForImport = false;
    bool hasOriginalRepository = false;
};

}  // namespace agentclientlib
