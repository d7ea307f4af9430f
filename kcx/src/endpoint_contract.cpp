/*
 * Serves and calls the IEndpoint contract, which joins two connections through a named pier.
 * ConnectToPier opens a virtual stream on this connection and asks the peer's GetNamedPier for the
 * pier. The peer either matches its configured pierName and builds a nested Endpoint over that
 * stream, or relays the same request and stream to the other endpoints of its RpcGroup until one
 * accepts. Each side that builds a nested endpoint registers it with the carrying endpoint, so it
 * is stopped with that endpoint and swept when idle.
 */
#include <kcx/endpoint_contract.h>

#include <stdexcept>

#include <kcx/basic_channel.h>
#include <kcx/channel_info.h>
#include <kcx/detail/log.h>
#include <kcx/endpoint.h>
#include <kcx/exceptions.h>
#include <kcx/invoker.h>
#include <kcx/method_stub.h>
#include <kcx/nonblocking_virtual_stream.h>
#include <kcx/remote_invoke.h>
#include <kcx/rpc_client.h>
#include <kcx/rpc_config.h>
#include <kcx/rpc_group.h>
#include <kcx/virtual_stream_dispatcher.h>

namespace kcx {
namespace {

constexpr const char* kContract = "IEndpoint";
constexpr const char* kMethod = "GetNamedPier";

// A channel over a virtual stream, for an endpoint nested in another connection.
std::shared_ptr<ChannelInterface> MakeNestedChannel(const std::shared_ptr<NonBlockingVirtualStream>& stream,
                                                    std::int32_t protocolVersion) {
    // The nested channel gets node type 0, the carrying channel's protocol version and a new
    // channel id.
    ChannelInfo info;
    info.nodeType = NodeType{0};
    info.protocolVersion = protocolVersion;
    info.channelId = types::Guid::NewGuid();
    return std::make_shared<BasicChannel>(stream, info);
}

const RpcConfig& ConfigOf(const Endpoint& endpoint) {
    // An endpoint without a config is read as a default-constructed RpcConfig.
    static const RpcConfig kNone;
    return endpoint.GetConfig() ? *endpoint.GetConfig() : kNone;
}

}  // namespace

void LocalEndpointContractBase::FillMethodTable(MethodTable<LocalEndpointContractBase>& table) {
    // Both names are served; GetNamedPier2 takes its arguments by value and forwards to
    // GetNamedPier.
    table.emplace("GetNamedPier", MakeMethodStub(&LocalEndpointContractBase::GetNamedPier));
    table.emplace("GetNamedPier2", MakeMethodStub(&LocalEndpointContractBase::GetNamedPier2));
}

bool LocalEndpointContract::GetNamedPier(const std::string& pier, const std::optional<std::string>& gate,
                                         const std::shared_ptr<NonBlockingVirtualStream>& stream) {
    // The serving endpoint comes from detail::GetThreadEndpoint, not from an argument.
    const std::shared_ptr<Endpoint> serving = detail::GetThreadEndpoint();
    const auto& logger = serving->GetLogger();
    const std::string name = serving->GetName();
    KCX_LOG(logger, log_level::kDebug, name, "{}.{}: pier={}, gate={}", kContract, kMethod, pier,
            gate.value_or(std::string()));
    const RpcConfig& config = ConfigOf(*serving);

    // Local match: the stream becomes the transport of a new endpoint that shares the serving
    // endpoint's config, filter and repository.
    if (pier == config.pierName) {
        KCX_LOG(logger, log_level::kDebug, name, "{}.{} found named pier {} at local endpoint", kContract, kMethod,
                pier);
        auto channel = MakeNestedChannel(stream, serving->GetChannelInfo().protocolVersion);
        auto endpoint =
            std::make_shared<Endpoint>(serving->GetConfig(), channel, serving->GetFilter(), serving->GetRepository());
        // Registered before Start, so the carrier's Stop and watchdog can already reach it.
        serving->AddVirtualEndpoint(std::shared_ptr<Endpoint>(endpoint));
        endpoint->Start();
        return true;
    }
    if (!config.group) {
        KCX_LOG(logger, log_level::kDebug, name, "{}.{}: endpoint doesn't have RpcGroup", kContract, kMethod);
        return false;
    }
    // Relay: each endpoint of each group member except the serving one is asked in turn with the
    // same stream; the first true answer ends the search.
    for (RpcBase* member : config.group->GetMembers()) {
        for (const auto& endpoint : member->GetEndpoints()) {
            if (endpoint == serving) {
                continue;
            }
            KCX_LOG(logger, log_level::kDebug, name, "{}.{} trying endpoint {}", kContract, kMethod,
                    endpoint->GetName());
            RemoteEndpointContract proxy(endpoint->GetInvoker()->shared_from_this());
            if (proxy.GetNamedPier(pier, gate, stream)) {
                KCX_LOG(logger, log_level::kDebug, name, "{}.{} found named pier {} at endpoint {}", kContract, kMethod,
                        pier, endpoint->GetName());
                return true;
            }
            // The relay attempt failed: the stream is ours again for the next one.
            stream->CancelTransit();
        }
    }
    KCX_LOG(logger, log_level::kDebug, name, "{}.{} named pier {} not found", kContract, kMethod, pier);
    return false;
}

bool LocalEndpointContract::GetNamedPier2(std::string pier, std::optional<std::string> gate,
                                          std::shared_ptr<NonBlockingVirtualStream> stream) {
    return GetNamedPier(pier, gate, stream);
}

bool RemoteEndpointContract::GetNamedPier(const std::string& pier, const std::optional<std::string>& gate,
                                          const std::shared_ptr<NonBlockingVirtualStream>& stream) {
    // The request is sent under the name GetNamedPier, whichever local method led here.
    return detail::InvokeRetValue<bool>(*this, kMethod, false, true, pier, gate, stream);
}

std::shared_ptr<Endpoint> Endpoint::ConnectToPier(const std::string& pier, const std::string& gate) {
    RemoteEndpointContract proxy(invoker_->shared_from_this());
    auto stream = std::make_shared<NonBlockingVirtualStream>(streamDispatcher_->NextStreamId(), streamDispatcher_);
    stream->Open();
    if (!proxy.GetNamedPier(pier, std::optional<std::string>(gate), stream)) {
        KCX_THROW(std::runtime_error("Pier '" + pier + "' is not found"));
    }
    auto channel = MakeNestedChannel(stream, GetChannelInfo().protocolVersion);
    // This client-side nested endpoint has no filter and an empty repository, so it serves no
    // contracts; it shares this endpoint's config.
    auto endpoint = std::make_shared<Endpoint>(config_, channel, nullptr, std::make_shared<ContractRepository>());
    AddVirtualEndpoint(std::shared_ptr<Endpoint>(endpoint));
    endpoint->Start();
    return endpoint;
}

}  // namespace kcx
