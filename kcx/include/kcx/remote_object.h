#pragma once

#include <chrono>
#include <memory>
#include <string_view>

#include <kcx/types/guid.h>

namespace kcx {

class Endpoint;
class Invoker;

// Local proxy of an object that the peer serves. It reaches the peer through a weak link,
// so it never keeps a connection alive.
class RemoteObject {
public:
    static constexpr std::chrono::milliseconds DefaultTimeout{300000};

    explicit RemoteObject(const std::shared_ptr<Invoker>& invoker);
    // Takes the endpoint's invoker.
    explicit RemoteObject(const std::shared_ptr<Endpoint>& endpoint);
    virtual ~RemoteObject();

    // The name under which the peer registered the contract.
    virtual std::string_view GetContractName() const = 0;
    virtual std::chrono::milliseconds GetTimeout() const { return timeout_; }

    const std::weak_ptr<Invoker>& GetInvoker() const noexcept { return invoker_; }
    const types::Guid& GetInstanceId() const noexcept { return instanceId_; }

private:
    std::weak_ptr<Invoker> invoker_;
    types::Guid instanceId_;
    std::chrono::milliseconds timeout_;
};

}  // namespace kcx
