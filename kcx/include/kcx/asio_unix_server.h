#pragma once

#include <kcx/transport_interface.h>

#include <boost/asio/io_context.hpp>
#include <boost/asio/local/stream_protocol.hpp>
#include <boost/asio/strand.hpp>

#include <memory>
#include <mutex>
#include <string>

namespace kcx {

// The listening side of the Unix-domain transport. Always owned by shared
// pointers; must be stopped before its last owner releases it.
class AsioUnixServer : public StreamServerInterface, public std::enable_shared_from_this<AsioUnixServer> {
public:
    explicit AsioUnixServer(ServantInterface* servant);
    ~AsioUnixServer() override;

    // Removes a stale file at `path`, binds and listens (backlog 128).
    void StartListen(const std::string& path);
    // Closes the socket; a pending accept completes with an abort. Call from a
    // thread other than the I/O thread, or from the server's own handlers.
    void StopListen() override;
    bool IsListening() const override;
    void AcceptAsync(CompletionHandler<std::shared_ptr<StreamInterface>> handler) override;
    // "unix_server({})" with the last path listened on.
    std::string GetName() const override;
    // The bound path while listening.
    std::string GetFilename() const;

private:
    using Strand = boost::asio::strand<boost::asio::io_context::executor_type>;
    using Acceptor = boost::asio::local::stream_protocol::acceptor;
    using Socket = boost::asio::local::stream_protocol::socket;

    void OnAccept(const boost::system::error_code& error, const std::shared_ptr<Socket>& socket,
                  CompletionHandler<std::shared_ptr<StreamInterface>> handler);
    void CloseAcceptor();

    mutable std::mutex mutex_;
    bool listening_ = false;
    bool acceptPending_ = false;
    ServantInterface* servant_;
    Strand strand_;
    Acceptor acceptor_;
    std::string fileName_;
};

}  // namespace kcx
