/*
 * Builds and runs the client side of an RPC connection. RpcBase holds the configuration,
 * transport, channel role and servant, and registers one shared endpoint contract.
 * RpcClient::Start opens a stream through the transport and runs the optional stream handler. It
 * then performs the channel handshake under handshake timeouts, wraps the stream in a channel from
 * the factory, performs the endpoint handshake, and builds and starts the Endpoint. The endpoint's
 * disconnect handler reaches the client through weak references, and every public method shares
 * mutex_.
 */
#include <kcx/rpc_client.h>

#include <stdexcept>

#include <kcx/basic_channel.h>
#include <kcx/basic_channel_handshake.h>
#include <kcx/channel_interface.h>
#include <kcx/channel_role.h>
#include <kcx/contract_repository.h>
#include <kcx/crypto_transform.h>
#include <kcx/detail/cancellation_object.h>
#include <kcx/detail/log.h>
#include <kcx/endpoint.h>
#include <kcx/endpoint_contract.h>
#include <kcx/exceptions.h>
#include <kcx/servant_interface.h>
#include <kcx/stream_interface.h>
#include <kcx/transport_interface.h>

namespace kcx {
namespace {

// Close errors are swallowed, so the error that caused the close is the one that propagates.
void CloseQuietly(StreamInterface& stream) {
    try {
        stream.Close();
    } catch (const std::exception&) {
    }
}

}  // namespace

// Client and host sides both get the same BasicChannel over the stream and the handshake's
// ChannelInfo.
std::shared_ptr<ChannelInterface> InsecureChannelFactory::CreateChannel(std::shared_ptr<StreamInterface> stream,
                                                                        ChannelInfo info) {
    return std::make_shared<BasicChannel>(std::move(stream), std::move(info));
}

std::shared_ptr<ChannelInterface> InsecureChannelFactory::CreateHostChannel(std::shared_ptr<StreamInterface> stream,
                                                                            ChannelInfo info) {
    return std::make_shared<BasicChannel>(std::move(stream), std::move(info));
}

RpcBase::RpcBase(std::shared_ptr<const RpcConfig> config, std::shared_ptr<const TransportInterface> transport,
                 std::shared_ptr<const ChannelRoleInterface> channelRole, ServantInterface* servant)
    : config_(std::move(config)),
      transport_(std::move(transport)),
      channelHandshake_(std::make_shared<BasicChannelHandshake>()),
      channelRole_(std::move(channelRole)),
      servant_(servant),
      contractRepository_(std::make_shared<ContractRepository>()) {
    // A single contract instance is created here and returned whatever instance id the repository
    // asks for.
    auto endpointContract = std::make_shared<LocalEndpointContract>(types::Guid::Empty());
    contractRepository_->Register<LocalEndpointContract, LocalEndpointContractBase>(
        Contract::Type::Stateless,
        [endpointContract](const types::Guid&) -> std::shared_ptr<LocalEndpointContractBase> {
            return endpointContract;
        });
}

RpcBase::~RpcBase() = default;

void RpcBase::SetChannelFactory(std::shared_ptr<ChannelFactoryInterface> factory) {
    channelFactory_ = std::move(factory);
}

void RpcBase::SetEndpointHandshake(std::shared_ptr<EndpointHandshakeInterface> handshake) {
    endpointHandshake_ = std::move(handshake);
}

// servant_ is a raw pointer, so it must still be valid whenever the logger is fetched.
const std::shared_ptr<LoggerInterface>& RpcBase::GetLogger() const { return servant_->GetLogger(); }

RpcClient::RpcClient(std::shared_ptr<const RpcConfig> config, std::shared_ptr<const TransportInterface> transport,
                     std::shared_ptr<const ChannelRoleInterface> channelRole, ServantInterface* servant)
    : RpcBase(std::move(config), std::move(transport), std::move(channelRole), servant) {}

// Destroying a running client stops its endpoint.
RpcClient::~RpcClient() { Stop(); }

void RpcClient::Start() { Start(nullptr); }

void RpcClient::Start(std::shared_ptr<CancellationFuture> cancellation) {
    // The lock is held for the whole start, so another Start, Stop, getter or setter waits until
    // the connection is up or has failed.
    std::lock_guard lock(mutex_);
    if (endpoint_) {
        KCX_THROW(std::runtime_error("Cannot start the remote client. The client is already running."));
    }
    if (!channelFactory_) {
        KCX_THROW(std::logic_error("Cannot start the remote client. The channel factory is not set."));
    }
    if (!endpointHandshake_) {
        KCX_THROW(std::logic_error("Cannot start the remote client. The endpoint handshake is not set."));
    }
    KCX_LOG(GetLogger(), log_level::kDebug, transport_->GetPath(), "starting rpc client");
    const std::shared_ptr<StreamInterface> stream = transport_->CreateStream(servant_, cancellation);
    // When cancellation has been requested, the stream is closed before ThrowIfReady throws, so a
    // cancelled start leaves no stream open.
    auto throwIfCancelled = [&cancellation, &stream] {
        if (cancellation && cancellation->GetObject()->IsReady()) {
            CloseQuietly(*stream);
            cancellation->GetObject()->ThrowIfReady();
        }
    };
    throwIfCancelled();
    if (streamHandler_) {
        try {
            // Lets the user adjust the stream before any handshake. If it throws, the stream is
            // closed and the exception propagates.
            streamHandler_(*stream);
        } catch (const std::exception&) {
            CloseQuietly(*stream);
            throw;
        }
    }

    // The stream's write timeout is saved while the handshake timeouts apply. After the endpoint
    // handshake succeeds, the write timeout is restored and the read timeout is set to 0.
    const std::uint32_t writeTimeout = stream->GetWriteTimeout();
    stream->SetWriteTimeout(handshakeWriteTimeout_);
    stream->SetReadTimeout(handshakeReadTimeout_);
    std::shared_ptr<ChannelInterface> channel;
    // The channel handshake and channel creation share one try block, so a failure in either is
    // logged, closes the stream and is rethrown.
    try {
        KCX_LOG(GetLogger(), log_level::kDebug, stream->GetName(), "performing channel handshake");
        const ChannelInfo info = channelHandshake_->Perform(*stream, channelRole_.get());
        KCX_LOG(GetLogger(), log_level::kDebug, stream->GetName(), "channel handshake complete (peer_info={})",
                ToString(info));
        channel = channelFactory_->CreateChannel(stream, info);
    } catch (const std::exception& e) {
        KCX_LOG(GetLogger(), log_level::kError, stream->GetName(), "failed to initialize channel.\n{}",
                DiagnosticText(e));
        CloseQuietly(*stream);
        throw;
    }
    throwIfCancelled();

    // Defaults in case the endpoint handshake sets nothing: no crypto and no peer tags. The
    // handshake fills them through the pointers in context, which point at these locals.
    CryptoTransform transform(CryptoTransform::Algorithm::None, {}, {});
    UserTagMap peerTags;
    EndpointHandshakeContextPrivate context{&channel->GetChannelInfo(), &userTags_, &peerTags, &transform};
    std::shared_ptr<Endpoint> endpoint;
    try {
        KCX_LOG(GetLogger(), log_level::kDebug, stream->GetName(), "performing endpoint handshake");
        endpointHandshake_->PerformClient(channel, context, handshakeHandler_);
        KCX_LOG(GetLogger(), log_level::kDebug, stream->GetName(), "endpoint handshake complete");
        stream->SetReadTimeout(0);
        stream->SetWriteTimeout(writeTimeout);
        endpoint = std::make_shared<Endpoint>(config_, channel, invokeFilter_, contractRepository_);
    } catch (const std::exception& e) {
        KCX_LOG(GetLogger(), log_level::kError, stream->GetName(), "failed to initialize endpoint.\n{}",
                DiagnosticText(e));
        CloseQuietly(*stream);
        throw;
    }
    // What the endpoint handshake produced is moved into the endpoint.
    endpoint->SetPeerUserTags(std::move(peerTags));
    endpoint->SetCryptoTransform(std::move(transform));
    endpoint_ = endpoint;
    if (cancellation) {
        cancellation->GetObject()->ThrowIfReady();
    }

    // The client must be owned by a shared_ptr for the weak reference to work; otherwise
    // bad_weak_ptr is thrown.
    std::weak_ptr<RpcClient> weakClient = weak_from_this();
    if (weakClient.expired()) {
        throw std::bad_weak_ptr();
    }
    std::weak_ptr<Endpoint> weakEndpoint = endpoint;
    // Weak captures keep the endpoint from owning the client, and a disconnect that arrives after
    // the client is gone does nothing.
    endpoint->SetDisconnectHandler([weakClient, weakEndpoint](boost::future<void> reason) {
        if (auto client = weakClient.lock()) {
            client->OnEndpointDisconnect(weakEndpoint.lock(), std::move(reason));
        }
    });
    // The endpoint is started last, once its disconnect handler is in place.
    endpoint->Start();
}

void RpcClient::OnEndpointDisconnect(const std::shared_ptr<Endpoint>& endpoint, boost::future<void> reason) {
    DisconnectHandler handler;
    std::shared_ptr<Endpoint> released;  // may be the last owner: dropped outside the lock
    {
        std::lock_guard lock(mutex_);
        // Only the connection that ended is dropped, not one that a later Start made.
        if (endpoint && endpoint_ == endpoint) {
            released = std::move(endpoint_);
        }
        // The handler is copied under the lock and run after the lock is released, so it can call
        // Start or Stop without waiting on mutex_.
        handler = disconnectHandler_;
    }
    if (handler) {
        KCX_LOG(GetLogger(), log_level::kInfo, transport_->GetPath(), "disconnected, invoking user handler");
        handler(std::move(reason));
    } else {
        KCX_LOG(GetLogger(), log_level::kInfo, transport_->GetPath(), "disconnected");
    }
}

void RpcClient::Stop() {
    // Declared before the lock, so the endpoint is released only after the lock is. Calling Stop
    // when nothing is running does nothing.
    std::shared_ptr<Endpoint> endpoint;
    std::lock_guard lock(mutex_);
    if (endpoint_) {
        endpoint_->Stop();
        endpoint = std::move(endpoint_);
    }
}

std::shared_ptr<Endpoint> RpcClient::GetEndpoint() {
    std::lock_guard lock(mutex_);
    if (!endpoint_) {
        KCX_THROW(std::runtime_error("Cannot retrieve the endpoint. The client is not connected."));
    }
    return endpoint_;
}

std::list<std::shared_ptr<Endpoint>> RpcClient::GetEndpoints() {
    std::lock_guard lock(mutex_);
    if (!endpoint_) {
        // Returns an empty list when not connected, and one endpoint otherwise.
        return {};
    }
    return {endpoint_};
}

void RpcClient::SetStreamHandler(StreamHandler handler) {
    // previous outlives the lock_guard, so the replaced handler is destroyed only after the lock
    // has been released.
    StreamHandler previous;
    std::lock_guard lock(mutex_);
    previous = std::exchange(streamHandler_, std::move(handler));
}

void RpcClient::SetHandshakeHandler(EndpointHandshakeCallback handler) {
    // As in SetStreamHandler, the old callback is released outside the lock.
    EndpointHandshakeCallback previous;
    std::lock_guard lock(mutex_);
    previous = std::exchange(handshakeHandler_, std::move(handler));
}

void RpcClient::SetDisconnectHandler(DisconnectHandler handler) {
    // As in SetStreamHandler, the old handler is released outside the lock.
    DisconnectHandler previous;
    std::lock_guard lock(mutex_);
    previous = std::exchange(disconnectHandler_, std::move(handler));
}

}  // namespace kcx
