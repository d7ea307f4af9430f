#pragma once

// Two ends of the endpoint layer over one socketpair, each on a servant of its own.

#include <cstdint>
#include <memory>

#include <kcx/asio_unix_stream.h>
#include <kcx/basic_channel.h>
#include <kcx/contract_repository.h>
#include <kcx/endpoint.h>
#include <kcx/rpc_config.h>
#include <kcx/servant.h>
#include "support/test_servant.h"

namespace kcx::endpoint_testing {

// One side: its own servant (two executors), a socket stream over `nativeSocket`, a channel and
// an empty repository. The endpoint is made on request.
struct EndpointSide {
    explicit EndpointSide(int nativeSocket, std::int32_t protocolVersion = 6);
    ~EndpointSide();

    std::shared_ptr<Endpoint> MakeEndpoint(std::shared_ptr<InvokeFilterInterface> filter = nullptr);

    std::unique_ptr<Servant> servant;
    std::shared_ptr<kcx::testing::RecordingLogger> logger;
    std::shared_ptr<RpcConfig> config;
    std::shared_ptr<ContractRepository> repository;
    std::shared_ptr<AsioUnixStream> stream;
    std::shared_ptr<BasicChannel> channel;
    std::shared_ptr<Endpoint> endpoint;
};

// Two sides over one socketpair.
struct EndpointPair {
    explicit EndpointPair(std::int32_t protocolVersion = 6);
    // Makes and starts both endpoints.
    void Start();

    std::unique_ptr<EndpointSide> client;
    std::unique_ptr<EndpointSide> server;
};

}  // namespace kcx::endpoint_testing
