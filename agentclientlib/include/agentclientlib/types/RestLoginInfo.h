#pragma once

#include <cstdint>
#include <string>

namespace agentclientlib {

// The result of a login.
struct SRestLoginInfo {
    std::string authSessionId;  // braced, lower case
    std::string secretKeyPath;  // the secret file the backup agent named
    std::uint64_t timeoutMinutes = 0;
};

}  // namespace agentclientlib
