/*
 * Keeps a mutex-guarded collection of RpcBase pointers. Add and Remove change it under the lock,
 * and GetMembers returns a copied vector so callers can iterate without holding the lock.
 */
#include <kcx/rpc_group.h>

namespace kcx {

void RpcGroup::Add(RpcBase* node) {
    std::lock_guard lock(mutex_);
    members_.insert(node);
}

void RpcGroup::Remove(RpcBase* node) {
    std::lock_guard lock(mutex_);
    members_.erase(node);
}

std::vector<RpcBase*> RpcGroup::GetMembers() const {
    std::lock_guard lock(mutex_);
    std::vector<RpcBase*> members;
    members.reserve(members_.size());
    members.assign(members_.begin(), members_.end());
    return members;
}

}  // namespace kcx
