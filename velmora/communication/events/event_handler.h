#pragma once

#include <chrono>
#include <memory>
#include <string_view>

#include "backup/common/Events.pb.h"
#include "kcx/remote_object.h"

namespace kcx {
class Endpoint;
}

namespace velmora::communication::contracts {

// Proxy of the management agent's events contract. One proxy serves one call: each gets a
// new random instance id, and none keeps the connection alive.
class IEventHandler : public kcx::RemoteObject {
public:
    // Throws std::bad_weak_ptr when the endpoint's invoker is gone.
    explicit IEventHandler(const std::shared_ptr<kcx::Endpoint>& endpoint);
    ~IEventHandler() override;

    std::string_view GetContractName() const override;
    std::chrono::milliseconds GetTimeout() const override;

    // Blocks until the management agent has answered; throws its error (kcx::RuntimeError),
    // a time-out or a connection failure.
    virtual void OnEvent(const agent::DTO::Backup::Event& event);
};

}  // namespace velmora::communication::contracts
