/*
 * Listens on a Unix socket path and turns one incoming connection into a running endpoint.
 * AcceptChannel waits for the connection and runs the host's channel handshake. Accept then runs
 * the server side of the endpoint handshake with no encryption and starts an endpoint that serves
 * the peer's repository. The last channel, endpoint and received tags are kept in members so that
 * Stop and the destructor can shut them down; a second Accept replaces them. TempDir gives each
 * test a fresh directory for its socket path.
 */
#include "support/endpoint_peer.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <stdexcept>
#include <system_error>

#include <kcx/abstract_stream.h>
#include <kcx/basic_channel_handshake.h>
#include <kcx/channel_role.h>
#include <kcx/crypto_transform.h>
#include <kcx/stream_interface.h>
#include <kcx/unix_transport.h>

namespace kcx::endpoint_testing {

EndpointPeer::EndpointPeer(std::string socketPath, unsigned executors)
    : path_(std::move(socketPath)),
      servant_(std::make_unique<Servant>(executors)),
      config_(std::make_shared<RpcConfig>()),
      repository_(std::make_shared<ContractRepository>()) {
    server_ = UnixTransport(path_).CreateServer(servant_.get());
}

EndpointPeer::~EndpointPeer() {
    Stop();
    endpoint_.reset();
    channel_.reset();
    servant_->Stop();
}

std::shared_ptr<BasicChannel> EndpointPeer::AcceptChannel(std::chrono::milliseconds timeout) {
    // The promise is shared with the handler, which keeps it alive however late the accept
    // completes.
    auto accepted = std::make_shared<std::promise<std::shared_ptr<StreamInterface>>>();
    auto future = accepted->get_future();
    server_->AcceptAsync([accepted](boost::future<std::shared_ptr<StreamInterface>> result) {
        try {
            accepted->set_value(result.get());
        } catch (...) {
            accepted->set_exception(std::current_exception());
        }
    });
    if (future.wait_for(timeout) != std::future_status::ready) {
        server_->StopListen();  // completes the pending accept
        // Waits for the handler to settle the promise, so no accept is left pending when the
        // exception leaves.
        future.wait();
        throw std::runtime_error("no connection arrived");
    }
    std::shared_ptr<StreamInterface> stream = future.get();
    // Five-second read and write time-outs bound the channel and endpoint handshakes if the client
    // stalls.
    stream->SetReadTimeout(5000);
    stream->SetWriteTimeout(5000);
    const HostChannelRole role;
    const ChannelInfo info = BasicChannelHandshake().Perform(*stream, &role);
    channel_ = std::make_shared<BasicChannel>(stream, info);
    return channel_;
}

std::shared_ptr<Endpoint> EndpointPeer::Accept(const Options& options, std::chrono::milliseconds timeout) {
    auto channel = AcceptChannel(timeout);
    CryptoTransform transform(CryptoTransform::Algorithm::None, {}, {});
    // Cleared first so that ReceivedTags shows only this connection's tags.
    receivedTags_.clear();
    EndpointHandshakeContextPrivate context{&channel->GetChannelInfo(), &options.tags, &receivedTags_, &transform};
    try {
        BasicEndpointHandshake().PerformServer(channel, context, options.callback);
    } catch (...) {
        // A failed handshake closes the stream so a rejected connection isn't left open, and the
        // error goes on to the caller.
        channel->GetStream()->Close();
        throw;
    }
    // The read time-out set for the handshakes is reset to 0 before the endpoint takes over reads.
    channel->GetStream()->SetReadTimeout(0);
    endpoint_ = std::make_shared<Endpoint>(config_, channel, nullptr, repository_);
    endpoint_->SetPeerUserTags(receivedTags_);
    // The handler is set before Start, as Options describes.
    if (options.onDisconnect) {
        endpoint_->SetDisconnectHandler(options.onDisconnect);
    }
    endpoint_->Start();
    return endpoint_;
}

void EndpointPeer::Stop() {
    if (endpoint_) {
        endpoint_->Stop();
    }
    // The channel is stopped and its stream closed only while the stream is open, so Stop can run
    // twice: once from a test and once from the destructor.
    if (channel_ && channel_->GetStream()->IsOpened()) {
        channel_->Stop();
        channel_->GetStream()->Close();
    }
    if (server_ && server_->IsListening()) {
        server_->StopListen();
    }
}

TempDir::TempDir() {
    // mkdtemp replaces the trailing XXXXXX in place with a unique suffix, which is why the pattern
    // is kept in a writable string.
    std::string pattern = (std::filesystem::temp_directory_path() / "kcx-endpoint-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        throw std::system_error(errno, std::generic_category(), "mkdtemp");
    }
    path_ = pattern;
}

TempDir::~TempDir() {
    // Removal errors are ignored so that the destructor never throws.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

}  // namespace kcx::endpoint_testing
