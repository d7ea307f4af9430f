/*
 * Creates Unix-socket streams and servers for one fixed file name. Make refuses an empty name.
 * CreateStream builds an AsioUnixStream and opens it on the path, and CreateServer builds an
 * AsioUnixServer and starts listening on the same path. The cancellation argument is ignored.
 */
#include <kcx/unix_transport.h>

#include <kcx/asio_unix_server.h>
#include <kcx/asio_unix_stream.h>
#include <kcx/exceptions.h>

#include <stdexcept>

namespace kcx {

std::shared_ptr<UnixTransport> UnixTransport::Make(std::string_view fileName) {
    if (fileName.empty()) {
        KCX_THROW(std::logic_error("The file name is empty."));
    }
    return std::make_shared<UnixTransport>(std::string(fileName));
}

std::shared_ptr<StreamInterface> UnixTransport::CreateStream(
    ServantInterface* servant, std::shared_ptr<CancellationFuture> /*cancellation*/) const {
    // Shared ownership first: the stream hands out references to itself.
    auto stream = std::make_shared<AsioUnixStream>(servant);
    stream->Open(fileName_);
    return stream;
}

std::shared_ptr<StreamServerInterface> UnixTransport::CreateServer(ServantInterface* servant) const {
    auto server = std::make_shared<AsioUnixServer>(servant);
    server->StartListen(fileName_);
    return server;
}

}  // namespace kcx
