#pragma once

#include <memory>
#include <string>
#include <vector>

#include "agentclientlib/exc/RestExceptions.h"
#include "agentclientlib/types/NetworkConnectionInfo.h"
#include "agentclientlib/types/Uuid.h"

namespace agentclientlib {

// A backup management server that the backup agent is registered with.
struct SBackupServerData {
    using Ptr = std::shared_ptr<SBackupServerData>;
    CUuid id;
    std::string name;
    std::vector<std::shared_ptr<SNetworkConnectionInfo>> endpoints;  // an element may be empty
    std::string login;
    std::string domain;
    std::string fullUsername;
    std::shared_ptr<std::string> password;  // empty: no password given
    bool isOnlyForRestore = false;
};

// The outcome of a connection test: the agent's reply text on success, its error
// otherwise (the error is returned, not thrown).
struct STestConnectResult {
    bool success = false;
    std::shared_ptr<exc::CRestServerError> error;
    std::string reply;
};

}  // namespace agentclientlib
