#pragma once

#include <kcx/detail/asio_stream_base.h>

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/basic_stream_socket.hpp>
#include <boost/asio/local/stream_protocol.hpp>

#include <memory>
#include <string>
#include <string_view>

namespace kcx {

using UnixSocket = boost::asio::basic_stream_socket<boost::asio::local::stream_protocol, boost::asio::any_io_executor>;

extern template class AsioStreamBase<UnixSocket>;

// A stream over a connected Unix-domain socket. Always owned by a shared
// pointer; must be closed before its last owner releases it.
class AsioUnixStream : public AsioStreamBase<UnixSocket>, public std::enable_shared_from_this<AsioUnixStream> {
public:
    // Not opened until Open.
    explicit AsioUnixStream(ServantInterface* servant);
    // Adopts an accepted connection; opened at once and named after the peer.
    AsioUnixStream(ServantInterface* servant, UnixSocket&& acceptedSocket);
    ~AsioUnixStream() override;

    // Connects synchronously (std::logic_error when already opened,
    // boost::system::system_error on failure).
    void Open(std::string_view path);
    // Shuts the socket down and closes it; pending operations end with
    // IoStreamOperationAbortError. Returns at once when not opened.
    void Close() override;
    void Cancel() override;
    // "unix({})" with the path, "unix(unknown)" when there is none.
    std::string GetName() const override;

    UnixSocket& GetSocket() override { return socket_; }
    bool IsOpenedNoLock() const override { return opened_; }
    void CancelNoLock() override;
    std::shared_ptr<AsioStreamBase<UnixSocket>> GetSharedSelf() override;

private:
    void CloseJob();
    void SetName(std::string name);

    UnixSocket socket_;
    // Guarded by the stream mutex, like the opened flag.
    bool hasDescriptor_ = false;
    bool opened_ = false;
    // Read by GetName from any thread, also while the stream mutex is held.
    mutable std::mutex nameMutex_;
    std::string name_;
};

}  // namespace kcx
