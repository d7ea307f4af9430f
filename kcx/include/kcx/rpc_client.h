#pragma once

#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include <boost/thread/future.hpp>

#include <kcx/channel_info.h>
#include <kcx/endpoint_handshake.h>

namespace kcx {

class CancellationFuture;
class ChannelHandshakeInterface;
class ChannelInterface;
class ChannelRoleInterface;
class ContractRepository;
class Endpoint;
class InvokeFilterInterface;
class LoggerInterface;
class ServantInterface;
class StreamInterface;
class TransportInterface;
struct RpcConfig;

// Makes the channel over a connected stream.
class ChannelFactoryInterface {
public:
    virtual ~ChannelFactoryInterface() = default;
    // The connecting side.
    virtual std::shared_ptr<ChannelInterface> CreateChannel(std::shared_ptr<StreamInterface> stream,
                                                            ChannelInfo info) = 0;
    // The listening side.
    virtual std::shared_ptr<ChannelInterface> CreateHostChannel(std::shared_ptr<StreamInterface> stream,
                                                                ChannelInfo info) = 0;
};

// Basic channels whose payloads travel untransformed.
class InsecureChannelFactory : public ChannelFactoryInterface {
public:
    std::shared_ptr<ChannelInterface> CreateChannel(std::shared_ptr<StreamInterface> stream, ChannelInfo info) override;
    std::shared_ptr<ChannelInterface> CreateHostChannel(std::shared_ptr<StreamInterface> stream,
                                                        ChannelInfo info) override;
};

// What an RPC node needs on either side; its repository always serves "IEndpoint".
class RpcBase {
public:
    RpcBase(std::shared_ptr<const RpcConfig> config, std::shared_ptr<const TransportInterface> transport,
            std::shared_ptr<const ChannelRoleInterface> channelRole, ServantInterface* servant);
    virtual ~RpcBase();

    RpcBase(const RpcBase&) = delete;
    RpcBase& operator=(const RpcBase&) = delete;

    virtual void Start() = 0;
    virtual void Start(std::shared_ptr<CancellationFuture> cancellation) = 0;
    virtual void Stop() = 0;
    virtual std::list<std::shared_ptr<Endpoint>> GetEndpoints() = 0;
    virtual std::recursive_mutex& GetMutex() = 0;

    // Set before Start.
    void SetChannelFactory(std::shared_ptr<ChannelFactoryInterface> factory);
    void SetEndpointHandshake(std::shared_ptr<EndpointHandshakeInterface> handshake);

    const std::shared_ptr<ContractRepository>& GetContractRepository() const noexcept { return contractRepository_; }
    ServantInterface* GetServant() const noexcept { return servant_; }
    const std::shared_ptr<LoggerInterface>& GetLogger() const;

protected:
    std::shared_ptr<const RpcConfig> config_;
    std::shared_ptr<const TransportInterface> transport_;
    std::shared_ptr<ChannelHandshakeInterface> channelHandshake_;
    std::shared_ptr<const ChannelRoleInterface> channelRole_;
    std::shared_ptr<ChannelFactoryInterface> channelFactory_;
    std::shared_ptr<EndpointHandshakeInterface> endpointHandshake_;
    UserTagMap userTags_;
    ServantInterface* servant_;
    std::shared_ptr<ContractRepository> contractRepository_;
    std::shared_ptr<InvokeFilterInterface> invokeFilter_;
    std::uint32_t handshakeReadTimeout_ = 5000;
    std::uint32_t handshakeWriteTimeout_ = 5000;
};

// The connecting side: one connection, one endpoint. Owned by a shared_ptr.
class RpcClient : public RpcBase, public std::enable_shared_from_this<RpcClient> {
public:
    using StreamHandler = std::function<void(StreamInterface&)>;
    using DisconnectHandler = std::function<void(boost::future<void>)>;

    RpcClient(std::shared_ptr<const RpcConfig> config, std::shared_ptr<const TransportInterface> transport,
              std::shared_ptr<const ChannelRoleInterface> channelRole, ServantInterface* servant);
    ~RpcClient() override;

    // Connects, runs the channel and endpoint handshakes and starts the endpoint; throws when
    // a step fails (a later Start may try again). Holds the client's mutex throughout.
    void Start() override;
    void Start(std::shared_ptr<CancellationFuture> cancellation) override;
    // Stops the endpoint and drops it; without one, does nothing.
    void Stop() override;

    // "Cannot retrieve the endpoint. The client is not connected." while not running.
    std::shared_ptr<Endpoint> GetEndpoint();
    std::list<std::shared_ptr<Endpoint>> GetEndpoints() override;
    std::recursive_mutex& GetMutex() override { return mutex_; }

    void SetStreamHandler(StreamHandler handler);
    void SetHandshakeHandler(EndpointHandshakeCallback handler);
    // Called, without the client's mutex, when the connection ends other than by Stop.
    void SetDisconnectHandler(DisconnectHandler handler);

private:
    void OnEndpointDisconnect(const std::shared_ptr<Endpoint>& endpoint, boost::future<void> reason);

    std::recursive_mutex mutex_;
    std::shared_ptr<Endpoint> endpoint_;
    StreamHandler streamHandler_;
    EndpointHandshakeCallback handshakeHandler_;
    DisconnectHandler disconnectHandler_;
};

}  // namespace kcx
