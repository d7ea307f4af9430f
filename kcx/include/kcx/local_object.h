#pragma once

#include <memory>

#include <kcx/types/guid.h>

namespace kcx {

class Endpoint;

// Base of every served object.
class LocalObject {
public:
    explicit LocalObject(const types::Guid& instanceId);
    virtual ~LocalObject();

    const types::Guid& GetInstanceId() const noexcept { return instanceId_; }

private:
    types::Guid instanceId_;
};

namespace detail {

// The endpoint over which the calling thread is serving a call. An existing entry is kept;
// an empty pointer removes the calling thread's entry.
void SetThreadEndpoint(std::shared_ptr<Endpoint> endpoint);

// Throws std::out_of_range when the calling thread serves no call.
std::shared_ptr<Endpoint> GetThreadEndpoint();

}  // namespace detail
}  // namespace kcx
