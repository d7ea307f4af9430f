#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "agentclientlib/types/BackupRepositoryData.h"
#include "agentclientlib/types/NimbrelData.h"
#include "agentclientlib/types/RestEnums.h"
#include "agentclientlib/types/Uuid.h"

namespace agentclientlib {

// Identity and kind of one stored set of object-storage credentials.
struct SObjectStorageCredsShort {
    CUuid id;
    EObjectStorageType type = EObjectStorageType::Unknown;
};

// An empty secretAccessKey means that no key is given (sent as null).
struct SAmazonS3StorageCreds {
    SObjectStorageCredsShort shortData;
    std::string accessKeyId;
    std::shared_ptr<std::string> secretAccessKey;
};

// An empty sharedKey means that no key is given (sent as null).
struct SAzureStorageCreds {
    SObjectStorageCredsShort shortData{CUuid(), EObjectStorageType::AzureBlobStorage};
    std::string accountName;
    std::shared_ptr<std::string> sharedKey;
};

struct SS3CompatConnectionConfig {
    SAmazonS3StorageCreds creds{{CUuid(), EObjectStorageType::AmazonS3Compatible}, {}, nullptr};
    SS3CompatStorageBucketConnectionInfo bucketInfo;
    std::string regionId;
};

struct SObjectStorageRegionInfo {
    std::string id;
    std::string displayName;
};

struct SObjectStorageTestResult {
    ENimbrelEditResultType type = ENimbrelEditResultType::Ok;
    std::shared_ptr<SCloudCertificateInfoData> certInfo;  // empty when the answer carries none
};

// Order of the region maps: ASCII letters compare without regard to case, every other
// byte by its value (strcasecmp in the C locale, over the whole key: a NUL inside a key
// does not end the comparison).
struct CCaseInsensitiveLess {
    bool operator()(const std::string& left, const std::string& right) const noexcept;
};

using ObjectStorageRegionList = std::vector<std::shared_ptr<SObjectStorageRegionInfo>>;
// Amazon S3 regions by group: one entry per key, whatever the case of its letters.
using AmazonS3RegionMap = std::map<std::string, ObjectStorageRegionList, CCaseInsensitiveLess>;
// Azure regions by key: every entry of the answer, also for keys that differ only in case.
using AzureRegionMap = std::multimap<std::string, std::shared_ptr<SObjectStorageRegionInfo>, CCaseInsensitiveLess>;

}  // namespace agentclientlib
