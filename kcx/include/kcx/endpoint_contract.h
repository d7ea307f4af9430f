#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <kcx/contract_repository.h>
#include <kcx/local_object.h>
#include <kcx/remote_object.h>

namespace kcx {

class NonBlockingVirtualStream;

// The framework's own contract "IEndpoint": a peer hands over a virtual stream and asks for
// a named pier, which then serves the stream as a connection of its own.
class LocalEndpointContractBase : public LocalObject {
public:
    using LocalObject::LocalObject;

    static std::string ContractName() { return "IEndpoint"; }
    static void FillMethodTable(MethodTable<LocalEndpointContractBase>& table);

    virtual bool GetNamedPier(const std::string& pier, const std::optional<std::string>& gate,
                              const std::shared_ptr<NonBlockingVirtualStream>& stream) = 0;
    virtual bool GetNamedPier2(std::string pier, std::optional<std::string> gate,
                               std::shared_ptr<NonBlockingVirtualStream> stream) = 0;
};

// Served on the endpoint that the calling thread serves (std::out_of_range "map::at" outside
// an invocation). True when an endpoint for the pier now serves the stream.
class LocalEndpointContract : public LocalEndpointContractBase {
public:
    using LocalEndpointContractBase::LocalEndpointContractBase;

    bool GetNamedPier(const std::string& pier, const std::optional<std::string>& gate,
                      const std::shared_ptr<NonBlockingVirtualStream>& stream) override;
    bool GetNamedPier2(std::string pier, std::optional<std::string> gate,
                       std::shared_ptr<NonBlockingVirtualStream> stream) override;
};

// Proxy of the peer's "IEndpoint".
class RemoteEndpointContract : public RemoteObject {
public:
    using RemoteObject::RemoteObject;

    std::string_view GetContractName() const override { return "IEndpoint"; }

    // Two-way, internal; writing the stream puts it in transit towards the call's connection.
    bool GetNamedPier(const std::string& pier, const std::optional<std::string>& gate,
                      const std::shared_ptr<NonBlockingVirtualStream>& stream);
};

}  // namespace kcx
