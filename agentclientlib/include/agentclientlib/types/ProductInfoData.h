#pragma once

#include <memory>
#include <string>

#include "agentclientlib/types/Uuid.h"

namespace agentclientlib {

// What the installed backup agent can do (the wire form carries one more flag,
// "isObjectStorageSupported", which is not kept).
struct SProductCapabilities {
    bool isMeskSupported = false;
    bool isMeskSealedModeSupported = false;
    bool isDalm2Supported = false;
    bool isAdvancedTaskSessLoggingSupp = false;
    bool isServerTooBusySupported = false;
    bool convertJobOptionsToHaskorFormat = false;
    bool haskorSideTransformAware = false;
    bool jobSessionLogUpdate = false;
    bool isStgV12Supported = false;
    bool isNfsSupported = false;
    bool isBlockDeviceSnapshotSupported = false;
    bool isAgentTlsSupported = false;
    bool isStgV13Supported = false;
};

struct SProductInfoData {
    using Ptr = std::shared_ptr<SProductInfoData>;
    CUuid productId;
    CUuid agentId;
    std::string versionStr;
    std::string editionStr;
    std::string fullName;
    SProductCapabilities capabilities;
};

// A log-collection request: where the agent puts the collected logs.
struct SGrabLogsParams {
    std::string path;
    bool isKelvOnly = false;
};

}  // namespace agentclientlib
