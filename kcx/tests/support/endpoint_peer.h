#pragma once

// The listening side of the endpoint layer (channel handshake as host, endpoint handshake as
// server, endpoint) on a Unix socket path, for clients that connect themselves. Depends on the
// framework only, so that test peers outside the framework's tests can build on it.

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include <kcx/basic_channel.h>
#include <kcx/contract_repository.h>
#include <kcx/endpoint.h>
#include <kcx/endpoint_handshake.h>
#include <kcx/rpc_config.h>
#include <kcx/servant.h>
#include <kcx/transport_interface.h>

namespace kcx::endpoint_testing {

// The listening side of a connection on a Unix socket path, on a servant of its own.
class EndpointPeer {
public:
    struct Options {
        UserTagMap tags;
        // Runs after the tag exchange; may reject with kcx::HandshakeError.
        EndpointHandshakeCallback callback;
        // Given to the endpoint before it starts.
        Endpoint::DisconnectHandler onDisconnect;
    };

    explicit EndpointPeer(std::string socketPath, unsigned executors = 2);
    ~EndpointPeer();

    EndpointPeer(const EndpointPeer&) = delete;
    EndpointPeer& operator=(const EndpointPeer&) = delete;

    // Accepts one connection and runs the host's channel handshake on it.
    std::shared_ptr<BasicChannel> AcceptChannel(std::chrono::milliseconds timeout = std::chrono::seconds(20));
    // AcceptChannel, the server side of the endpoint handshake, and a started endpoint that
    // serves `Repository()`. Throws what the handshakes throw.
    std::shared_ptr<Endpoint> Accept(const Options& options = {},
                                     std::chrono::milliseconds timeout = std::chrono::seconds(20));

    const std::string& GetPath() const noexcept { return path_; }
    Servant& GetServant() noexcept { return *servant_; }
    const std::shared_ptr<ContractRepository>& Repository() const noexcept { return repository_; }
    const UserTagMap& ReceivedTags() const noexcept { return receivedTags_; }
    // The last accepted endpoint, or empty.
    std::shared_ptr<Endpoint> GetEndpoint() const { return endpoint_; }
    // Stops the accepted endpoint (with its Disconnect) and stops listening.
    void Stop();

private:
    std::string path_;
    std::unique_ptr<Servant> servant_;
    std::shared_ptr<RpcConfig> config_;
    std::shared_ptr<ContractRepository> repository_;
    std::shared_ptr<StreamServerInterface> server_;
    std::shared_ptr<BasicChannel> channel_;
    std::shared_ptr<Endpoint> endpoint_;
    UserTagMap receivedTags_;
};

// A fresh directory under the system's temporary directory, removed with its content.
class TempDir {
public:
    TempDir();
    ~TempDir();
    std::string File(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

}  // namespace kcx::endpoint_testing
