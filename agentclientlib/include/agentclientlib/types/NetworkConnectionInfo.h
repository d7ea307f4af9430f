#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace agentclientlib {

// One network endpoint of a server, as the backup agent gives and takes it: neither the
// address nor the port is checked here.
struct SNetworkConnectionInfo {
    using Ptr = std::shared_ptr<SNetworkConnectionInfo>;
    std::string address;
    std::int32_t port = 0;
};

}  // namespace agentclientlib
