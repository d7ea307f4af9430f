#pragma once

#include <mutex>
#include <set>
#include <vector>

namespace kcx {

class RpcBase;

// RPC nodes of one process that can reach each other's endpoints.
class RpcGroup {
public:
    void Add(RpcBase* node);
    void Remove(RpcBase* node);
    std::vector<RpcBase*> GetMembers() const;

private:
    mutable std::mutex mutex_;
    std::set<RpcBase*> members_;
};

}  // namespace kcx
