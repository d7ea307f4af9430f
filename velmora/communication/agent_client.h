#pragma once

#include <functional>
#include <memory>
#include <string>

namespace kcx {
class Endpoint;
class RpcBase;
class RpcClient;
class Servant;
}  // namespace kcx

namespace velmora::communication {

// The service's one connection to the management agent, on the Unix socket named by
// "QUORLIN_ADAPTER_SOCKET_PATH". The same connection carries the management agent's calls
// into the served contracts and the service's calls of the events contract.
class AgentClient {
public:
    // Called once, on a framework thread, when the connection ends other than by Stop.
    using DisconnectHandler = std::function<void(const std::string& reason)>;

    // Builds the client without connecting; throws "Failed to get socket path" when the
    // variable is not set.
    AgentClient();
    ~AgentClient();

    AgentClient(const AgentClient&) = delete;
    AgentClient& operator=(const AgentClient&) = delete;

    // Set before Start.
    void SetDisconnectHandler(DisconnectHandler handler);
    // Connects and completes the channel and endpoint handshakes.
    void Start();
    // Ends the connection and the servant's threads; calls in flight fail. A second call does
    // nothing.
    void Stop();

    // "Cannot retrieve the endpoint. The client is not connected." while not connected.
    std::shared_ptr<kcx::Endpoint> GetEndpoint();
    std::shared_ptr<kcx::RpcBase> GetRpcClient() const;

private:
    std::unique_ptr<kcx::Servant> servant_;
    std::shared_ptr<kcx::RpcClient> rpcClient_;
    bool stopped_ = false;
};

}  // namespace velmora::communication
