#pragma once

#include <any>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include <boost/asio/steady_timer.hpp>
#include <boost/optional.hpp>
#include <boost/thread/future.hpp>

#include <kcx/channel_info.h>
#include <kcx/contract.h>
#include <kcx/crypto_transform.h>
#include <kcx/invocation.h>

namespace kcx {

class BlockingVirtualStream;
class ChannelDispatcher;
class ChannelInterface;
class ChannelPacket;
class ContractRepository;
class Endpoint;
class Invoker;
class LoggerInterface;
class NonBlockingVirtualStream;
class ServantInterface;
class VirtualStreamDispatcher;
struct RpcConfig;

// Decides, per incoming call, whether it may be served (refused calls get code 5).
class InvokeFilterInterface {
public:
    virtual ~InvokeFilterInterface() = default;
    virtual bool IsAllowed(Endpoint& endpoint, std::string_view contract, std::string_view method) = 0;
};

// One established connection: serves incoming invocations, carries outgoing ones through
// its invoker, and ends the connection with a Disconnect packet. Owned by a shared_ptr.
class Endpoint : public std::enable_shared_from_this<Endpoint> {
public:
    using DisconnectHandler = std::function<void(boost::future<void>)>;
    using UserTags = std::map<std::string, std::string>;

    static constexpr std::chrono::seconds kIdleLimit{3600};
    static constexpr std::chrono::seconds kSweepPeriod{60};

    Endpoint(const std::shared_ptr<const RpcConfig>& config, std::shared_ptr<ChannelInterface> channel,
             std::shared_ptr<InvokeFilterInterface> filter, std::shared_ptr<ContractRepository> repository);
    // Does not stop the endpoint: its owner calls Stop first. Waits for the I/O thread to
    // cancel the sweep timer.
    ~Endpoint();

    Endpoint(const Endpoint&) = delete;
    Endpoint& operator=(const Endpoint&) = delete;

    // Dispatches packets from now on; a second Start does nothing.
    void Start();
    // Sends one Disconnect (when the channel is active), waits 100 ms for the peer to read
    // it and closes the stream. Blocks; not on the I/O thread. After Stop, or after the
    // connection ended, it does nothing, and the disconnect handler is never called.
    void Stop();

    // Called once, on an executor thread, when the connection ends without a local Stop: a
    // Disconnect from the peer (ready future, or kcx::RuntimeError with the peer's code) or
    // a broken channel (the receive error).
    void SetDisconnectHandler(DisconnectHandler handler);
    void SetCryptoTransform(CryptoTransform&& transform);

    ServantInterface* GetServant() const;
    const std::shared_ptr<LoggerInterface>& GetLogger() const;
    std::string GetName() const;
    const ChannelInfo& GetChannelInfo() const;
    bool IsStarted() const noexcept { return started_.load() != 0; }

    const std::shared_ptr<const RpcConfig>& GetConfig() const noexcept { return config_; }
    const std::shared_ptr<ChannelInterface>& GetChannel() const noexcept { return channel_; }
    const std::shared_ptr<ChannelDispatcher>& GetChannelDispatcher() const noexcept { return channelDispatcher_; }
    const std::shared_ptr<VirtualStreamDispatcher>& GetStreamDispatcher() const noexcept { return streamDispatcher_; }
    const std::shared_ptr<Invoker>& GetInvoker() const noexcept { return invoker_; }
    const std::shared_ptr<InvokeFilterInterface>& GetFilter() const noexcept { return filter_; }
    const std::shared_ptr<ContractRepository>& GetRepository() const noexcept { return repository_; }

    // The tags the peer sent in the endpoint handshake; set by the node before Start.
    void SetPeerUserTags(UserTags tags);
    UserTags GetPeerUserTags() const;

    void AddVirtualEndpoint(std::shared_ptr<Endpoint>&& endpoint);
    std::list<std::shared_ptr<Endpoint>> GetVirtualEndpoints() const;
    // Opens a virtual endpoint towards a named pier through the peer's "IEndpoint".
    std::shared_ptr<Endpoint> ConnectToPier(const std::string& pier, const std::string& gate);
    void CloseVirtualEndpoints();

    // Sweeps virtual endpoints idle for kIdleLimit, every kSweepPeriod.
    void StartWatchdog();
    void WatchdogProc();
    void StopWatchdog();

    std::shared_ptr<BlockingVirtualStream> CreateBlockingStream();

    // The common end of the connection (I/O thread).
    void OnDisconnect(boost::future<void> reason);

    // Served invocation: reads and checks an Invoke packet (I/O thread) and queues the call.
    void OnInvoke(ChannelPacket& packet);
    void SimpleInvoke(MethodInvokePacketV4 packet, std::shared_ptr<NonBlockingVirtualStream> stream);
    std::any GetContractInstance(const Contract& contract, const boost::optional<types::Guid>& instance);

private:
    void OnDisconnectPacket(ChannelPacket& packet);
    void SendDisconnect(const RuntimeError& reason, std::function<void(boost::future<void>)> handler);
    void Serve(MethodInvokePacketV4& packet, const std::shared_ptr<NonBlockingVirtualStream>& stream);

    mutable std::mutex mutex_;  // the list of virtual endpoints only
    std::atomic<std::uint8_t> started_{0};
    std::shared_ptr<const RpcConfig> config_;
    std::shared_ptr<ChannelInterface> channel_;
    std::shared_ptr<ChannelDispatcher> channelDispatcher_;
    std::shared_ptr<VirtualStreamDispatcher> streamDispatcher_;
    std::shared_ptr<Invoker> invoker_;
    std::shared_ptr<InvokeFilterInterface> filter_;
    std::shared_ptr<ContractRepository> repository_;
    std::mutex singletonMutex_;
    std::map<std::string, std::any> singletons_;
    mutable std::mutex handlerMutex_;
    DisconnectHandler disconnectHandler_;
    UserTags peerUserTags_;
    std::list<std::shared_ptr<Endpoint>> virtualEndpoints_;
    boost::asio::steady_timer sweepTimer_;
    bool sweepPending_ = false;
    std::atomic<std::int64_t> lastActivity_;
};

}  // namespace kcx
