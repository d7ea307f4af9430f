/*
 * Builds the RPC client that talks over a Unix socket, whose path is read from an environment
 * variable. The servant with its two executors is created first and passed to the client as a raw
 * pointer, so it must outlive the client. For that reason, teardown stops both and releases the
 * client before the servant. Set the disconnect handler, then call Start. Stop can be called more
 * than once.
 */
#include "communication/agent_client.h"

#include <cstdlib>
#include <exception>
#include <stdexcept>
#include <utility>

#include <boost/thread/future.hpp>

#include "common/logger.h"
#include "kcx/channel_role.h"
#include "kcx/endpoint.h"
#include "kcx/endpoint_handshake.h"
#include "kcx/rpc_client.h"
#include "kcx/rpc_config.h"
#include "kcx/servant.h"
#include "kcx/unix_transport.h"

namespace velmora::communication {

namespace {

const common::LogCategory kAgentClientLog("AgentClient");

constexpr const char* kSocketPathVariable = "QUORLIN_ADAPTER_SOCKET_PATH";
constexpr unsigned kExecutors = 2;
// One hour in milliseconds: 60 × 60 × 1000 = 3600000.
constexpr std::uint64_t kStatefulInstanceLifetimeMs = 3600000;

// A future that completes without throwing means an orderly close. Otherwise the exception's text,
// or a fixed fallback, becomes the reason.
std::string DescribeReason(boost::future<void> reason) {
    try {
        reason.get();
        return "the connection was closed";
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "unknown error";
    }
}

}  // namespace

AgentClient::AgentClient() {
    const char* path = std::getenv(kSocketPathVariable);
    if (path == nullptr) {
        throw std::runtime_error("Failed to get socket path");
    }
    // The path comes from the process that starts the service, the management agent itself.
    COMMON_LOG_INFO(kAgentClientLog, "Configuring client on unix socket {}", path);
    auto transport = std::make_shared<kcx::UnixTransport>(path);
    servant_ = std::make_unique<kcx::Servant>(kExecutors, [] {});
    auto role = std::make_shared<kcx::ConnectorChannelRole>();
    auto config = std::make_shared<kcx::RpcConfig>();
    config->statefulInstanceLifetime = kStatefulInstanceLifetimeMs;
    try {
        rpcClient_ = std::make_shared<kcx::RpcClient>(config, transport, role, servant_.get());
        rpcClient_->SetChannelFactory(std::make_shared<kcx::InsecureChannelFactory>());
        rpcClient_->SetEndpointHandshake(std::make_shared<kcx::BasicEndpointHandshake>());
    } catch (...) {
        rpcClient_.reset();
        servant_->Stop();
        throw;
    }
}

AgentClient::~AgentClient() {
    COMMON_TRACE_SCOPE(kAgentClientLog);
    Stop();
    // The client goes first because it was handed the servant's raw pointer.
    rpcClient_.reset();
    servant_.reset();
}

void AgentClient::SetDisconnectHandler(DisconnectHandler handler) {
    rpcClient_->SetDisconnectHandler([handler = std::move(handler)](boost::future<void> reason) {
        // An empty handler is accepted; the disconnect is then ignored.
        if (handler) {
            handler(DescribeReason(std::move(reason)));
        }
    });
}

void AgentClient::Start() {
    COMMON_LOG_INFO(kAgentClientLog, "Starting client");
    rpcClient_->Start(nullptr);
    COMMON_LOG_INFO(kAgentClientLog, "Client is started");
}

void AgentClient::Stop() {
    // The flag makes Stop run once, whether it is called directly or from the destructor.
    if (stopped_) {
        return;
    }
    stopped_ = true;
    rpcClient_->Stop();
    servant_->Stop();
}

std::shared_ptr<kcx::Endpoint> AgentClient::GetEndpoint() { return rpcClient_->GetEndpoint(); }

std::shared_ptr<kcx::RpcBase> AgentClient::GetRpcClient() const { return rpcClient_; }

}  // namespace velmora::communication
