#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace kcx {

class RpcGroup;

// Filled once by the node's owner, then shared read-only by the node and its endpoints.
struct RpcConfig {
    std::string pierName;
    std::shared_ptr<RpcGroup> group;
    std::uint64_t statefulInstanceLifetime = 3600000;  // milliseconds after the last use
};

}  // namespace kcx
