/*
 * Listens on a Unix domain socket path and turns each accepted connection into an AsioUnixStream,
 * which it hands to a completion handler as a future. StartListen must come before AcceptAsync,
 * and only one accept may be pending at a time. listening_, acceptPending_ and fileName_ are
 * guarded by mutex_. Accept completions run on strand_, and StopListen closes the acceptor there,
 * so a close and a completion never overlap. StopListen should be called before destruction.
 */
#include <kcx/asio_unix_server.h>

#include <kcx/asio_unix_stream.h>
#include <kcx/detail/log.h>
#include <kcx/exceptions.h>
#include <kcx/servant_interface.h>

#include <boost/asio/bind_executor.hpp>
#include <boost/asio/dispatch.hpp>
#include <boost/asio/error.hpp>
#include <boost/system/system_error.hpp>

#include <unistd.h>

#include <future>
#include <stdexcept>

#include "unix_socket_path.h"

namespace kcx {

namespace {

// Length of the kernel's queue of not-yet-accepted connections, passed to listen.
constexpr int kBacklog = 128;

using StreamHandler = CompletionHandler<std::shared_ptr<StreamInterface>>;

}  // namespace

// The servant must be non-null and must outlive the server. Its io_context runs strand_ and the
// acceptor.
AsioUnixServer::AsioUnixServer(ServantInterface* servant)
    : servant_(servant),
      strand_(servant->GetIoContext().get_executor()),
      acceptor_(servant->GetIoContext()) {}

AsioUnixServer::~AsioUnixServer() {
    if (listening_) {
        // An owner that forgot StopListen: report it and clean up rather than
        // end the process.
        KCX_LOG(servant_->GetLogger(), log_level::kError, GetName(), "The AsioUnixServer must be closed explicitly.");
    }
    // The acceptor is closed in every case, so the descriptor is released even after a clean
    // StopListen.
    boost::system::error_code ignored;
    acceptor_.close(ignored);
}

std::string AsioUnixServer::GetName() const {
    std::lock_guard lock(mutex_);
    return "unix_server(" + fileName_ + ")";
}

bool AsioUnixServer::IsListening() const {
    std::lock_guard lock(mutex_);
    return listening_;
}

std::string AsioUnixServer::GetFilename() const {
    std::lock_guard lock(mutex_);
    if (!listening_) {
        KCX_THROW(std::runtime_error("Incoming connections are not listened."));
    }
    // The path comes from the bound socket itself rather than from fileName_.
    return acceptor_.local_endpoint().path();
}

void AsioUnixServer::StartListen(const std::string& path) {
    std::lock_guard lock(mutex_);
    if (listening_) {
        KCX_THROW(std::runtime_error("Incoming connections are already listened."));
    }
    KCX_LOG(servant_->GetLogger(), log_level::kInfo, "unix_server(" + path + ")", "Starting listen");
    // A socket file left by an earlier run would make bind fail.
    ::unlink(path.c_str());
    if (path.size() > detail::kMaxSocketPathLength) {
        KCX_THROW(boost::system::system_error(boost::asio::error::name_too_long, "bind"));
    }
    const boost::asio::local::stream_protocol::endpoint endpoint(path);
    boost::system::error_code error;
    acceptor_.open(endpoint.protocol(), error);
    if (error) {
        KCX_THROW(boost::system::system_error(error, "open"));
    }
    // Records which call failed, bind or listen, so the thrown error names it.
    const char* step = "bind";
    acceptor_.bind(endpoint, error);
    if (!error) {
        step = "listen";
        acceptor_.listen(kBacklog, error);
    }
    if (error) {
        // Close at once so that a later StartListen on this server can succeed.
        boost::system::error_code ignored;
        acceptor_.close(ignored);
        KCX_THROW(boost::system::system_error(error, step));
    }
    listening_ = true;
    fileName_ = path;
}

void AsioUnixServer::AcceptAsync(StreamHandler handler) {
    std::lock_guard lock(mutex_);
    // An empty handler is refused synchronously, because there is nothing to post a completion to.
    if (!handler) {
        KCX_THROW(std::runtime_error("The handler is empty."));
    }
    auto& io = servant_->GetIoContext();
    if (!listening_) {
        // Refusals are posted, so the handler never runs inside the caller's stack while mutex_ is
        // held.
        detail::PostCompleteWithError<std::shared_ptr<StreamInterface>>(
            io, std::move(handler), KCX_ERROR_PTR(std::runtime_error("Incoming connections are not listened.")));
        return;
    }
    if (acceptPending_) {
        detail::PostCompleteWithError<std::shared_ptr<StreamInterface>>(
            io, std::move(handler),
            KCX_ERROR_PTR(std::runtime_error("Incoming connections listener is in a pending state.")));
        return;
    }
    // The socket and self are captured in the completion, which keeps both alive until the accept
    // finishes.
    auto socket = std::make_shared<Socket>(io);
    auto self = shared_from_this();
    acceptPending_ = true;
    acceptor_.async_accept(*socket, boost::asio::bind_executor(strand_, [self, socket, handler = std::move(handler)](
                                                                            const boost::system::error_code& error) {
        self->OnAccept(error, socket, handler);
    }));
}

void AsioUnixServer::OnAccept(const boost::system::error_code& error, const std::shared_ptr<Socket>& socket,
                              StreamHandler handler) {
    boost::future<std::shared_ptr<StreamInterface>> result;
    {
        std::lock_guard lock(mutex_);
        // The flag is cleared first, so that a handler may start the next AcceptAsync.
        acceptPending_ = false;
        if (!listening_) {
            // Stopped while the accept was in flight: the caller still gets its
            // one completion, as an abort.
            boost::system::error_code ignored;
            socket->close(ignored);
            result = detail::MakeErrorFuture<std::shared_ptr<StreamInterface>>(KCX_ERROR_PTR(OperationAbortError()));
        } else if (error) {
            KCX_LOG(servant_->GetLogger(), log_level::kWarning, "unix_server(" + fileName_ + ")",
                    "Failed to accept incoming connection: {}", error.message());
            result = detail::MakeErrorFuture<std::shared_ptr<StreamInterface>>(
                KCX_ERROR_PTR(boost::system::system_error(error)));
        } else {
            KCX_LOG(servant_->GetLogger(), log_level::kInfo, "unix_server(" + fileName_ + ")", "accepted connection");
            try {
                std::shared_ptr<StreamInterface> stream =
                    std::make_shared<AsioUnixStream>(servant_, std::move(*socket));
                result = detail::MakeReadyFuture<std::shared_ptr<StreamInterface>>(std::move(stream));
            } catch (...) {
                result = detail::MakeErrorFuture<std::shared_ptr<StreamInterface>>(detail::CurrentErrorPtr());
            }
        }
    }
    // The handler is called after the lock is released, so a handler that calls back into the
    // server does not run under mutex_.
    handler(std::move(result));
}

void AsioUnixServer::StopListen() {
    {
        std::lock_guard lock(mutex_);
        if (!listening_) {
            return;
        }
        // listening_ is cleared before the close, so an accept still in flight completes in
        // OnAccept as an abort.
        listening_ = false;
    }
    // GetName takes mutex_ itself, so it is called only after the block above has released it.
    KCX_LOG(servant_->GetLogger(), log_level::kInfo, GetName(), "stop listening");
    // Closing the acceptor cancels the pending async_accept. From the strand or the I/O thread it
    // closes at once, because waiting for a queued job there would wait on the very thread that
    // must run it.
    if (strand_.running_in_this_thread() || servant_->GetIoContext().get_executor().running_in_this_thread()) {
        CloseAcceptor();
        return;
    }
    std::promise<void> done;
    // Capturing this and the promise by reference is sound only because the caller blocks until
    // set_value runs.
    boost::asio::dispatch(strand_, [this, &done] {
        CloseAcceptor();
        done.set_value();
    });
    done.get_future().wait();
}

// A close error is logged, not thrown, so StopListen and the destructor never fail because of it.
void AsioUnixServer::CloseAcceptor() {
    boost::system::error_code error;
    acceptor_.close(error);
    if (error) {
        KCX_LOG(servant_->GetLogger(), log_level::kWarning, GetName(), "failed to close: {}", error.message());
    }
}

}  // namespace kcx
