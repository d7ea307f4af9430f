/*
 * Joins two endpoint sides over one connected Unix socketpair. Each side wraps its socket end in a
 * stream and a host channel on a servant of its own. An endpoint is made only when asked, so tests
 * can build both sides first and start them later with EndpointPair::Start.
 */
#include "support/endpoint_pair.h"

#include <sys/socket.h>

#include <cerrno>
#include <system_error>

namespace kcx::endpoint_testing {

EndpointSide::EndpointSide(int nativeSocket, std::int32_t protocolVersion)
    : servant(std::make_unique<Servant>(2)),
      logger(std::make_shared<kcx::testing::RecordingLogger>(1)),
      config(std::make_shared<RpcConfig>()),
      repository(std::make_shared<ContractRepository>()) {
    servant->SetLogger(logger);
    UnixSocket socket(servant->GetIoContext(), boost::asio::local::stream_protocol(), nativeSocket);
    stream = std::make_shared<AsioUnixStream>(servant.get(), std::move(socket));
    ChannelInfo info;
    info.nodeType = NodeType::Host;
    info.protocolVersion = protocolVersion;
    channel = std::make_shared<BasicChannel>(stream, info);
}

// Tears down from the top: the endpoint, then the channel, then the stream, and last the servant
// whose I/O context they use.
EndpointSide::~EndpointSide() {
    if (endpoint) {
        endpoint->Stop();
        endpoint.reset();
    }
    channel->Stop();
    stream->Close();
    servant->Stop();
}

std::shared_ptr<Endpoint> EndpointSide::MakeEndpoint(std::shared_ptr<InvokeFilterInterface> filter) {
    endpoint = std::make_shared<Endpoint>(config, channel, std::move(filter), repository);
    return endpoint;
}

EndpointPair::EndpointPair(std::int32_t protocolVersion) {
    int fds[2];
    // SOCK_CLOEXEC keeps both descriptors out of child processes; on failure errno is reported
    // through std::system_error.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0) {
        throw std::system_error(errno, std::generic_category(), "socketpair");
    }
    client = std::make_unique<EndpointSide>(fds[0], protocolVersion);
    server = std::make_unique<EndpointSide>(fds[1], protocolVersion);
}

void EndpointPair::Start() {
    // Both endpoints get no invoke filter, and the client's starts before the server's.
    client->MakeEndpoint()->Start();
    server->MakeEndpoint()->Start();
}

}  // namespace kcx::endpoint_testing
