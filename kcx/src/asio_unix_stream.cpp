/*
 * Wraps a Unix domain stream socket for AsioStreamBase. The socket is either connected by Open to
 * a path or taken over from an accepted socket. opened_ and hasDescriptor_ are guarded by mutex_,
 * and the display name by its own nameMutex_. Close runs CloseJob on the strand, or directly on
 * the I/O thread, and waits for it. Cancel posts the socket cancel to the strand, so every touch
 * of socket_ after setup happens there.
 */
#include <kcx/asio_unix_stream.h>

#include <kcx/detail/log.h>
#include <kcx/servant_interface.h>

#include <boost/asio/dispatch.hpp>
#include <boost/asio/error.hpp>
#include <boost/system/system_error.hpp>

#include <future>
#include <stdexcept>

#include "unix_socket_path.h"

namespace kcx {

AsioUnixStream::AsioUnixStream(ServantInterface* servant)
    : AsioStreamBase<UnixSocket>(servant),
      socket_(servant->GetIoContext()) {}

// An accepted socket is already connected, so the stream is marked opened at once. The name
// becomes the peer's path, and when that path is empty GetName shows unix(unknown).
AsioUnixStream::AsioUnixStream(ServantInterface* servant, UnixSocket&& acceptedSocket)
    : AsioStreamBase<UnixSocket>(servant),
      socket_(std::move(acceptedSocket)) {
    if (!socket_.is_open()) {
        KCX_THROW(boost::system::system_error(boost::asio::error::bad_descriptor, "remote_endpoint"));
    }
    const auto peer = socket_.remote_endpoint();
    name_ = peer.path();
    hasDescriptor_ = true;
    opened_ = true;
}

AsioUnixStream::~AsioUnixStream() {
    // Pending operations hold the stream, so none is left here; an owner that
    // forgot to close it only gets the descriptor released.
    if (opened_) {
        KCX_LOG(GetLogger(), log_level::kWarning, GetName(),
                "The stream is destroyed while opened; it must be closed explicitly.");
    }
    // The close runs whether or not the stream was opened, releasing any descriptor Open may have
    // created.
    boost::system::error_code ignored;
    socket_.close(ignored);
}

void AsioUnixStream::SetName(std::string name) {
    std::lock_guard lock(nameMutex_);
    name_ = std::move(name);
}

std::string AsioUnixStream::GetName() const {
    std::lock_guard lock(nameMutex_);
    if (name_.empty()) {
        return "unix(unknown)";
    }
    return "unix(" + name_ + ")";
}

void AsioUnixStream::Open(std::string_view path) {
    std::lock_guard lock(mutex_);
    if (opened_) {
        KCX_THROW(std::logic_error("The stream is already opened."));
    }
    KCX_LOG(GetLogger(), log_level::kDebug, "unix(" + std::string(path) + ")", "connecting");
    if (path.size() > detail::kMaxSocketPathLength) {
        KCX_THROW(boost::system::system_error(boost::asio::error::name_too_long, "connect"));
    }
    const boost::asio::local::stream_protocol::endpoint endpoint(path);
    boost::system::error_code error;
    // An already-open socket is reused rather than reopened. hasDescriptor_ is set only once a
    // descriptor exists, which lets Cancel tell when there is none.
    if (!socket_.is_open()) {
        socket_.open(endpoint.protocol(), error);
        if (error) {
            KCX_THROW(boost::system::system_error(error, "connect"));
        }
        hasDescriptor_ = true;
    }
    socket_.connect(endpoint, error);
    if (error) {
        KCX_THROW(boost::system::system_error(error, "connect"));
    }
    // The name is set only after connect succeeds, so a failed Open leaves the earlier name.
    // SetName takes nameMutex_, not mutex_, so calling it here under mutex_ does not deadlock.
    SetName(std::string(path));
    opened_ = true;
    ResetFlagsNoLock();
}

void AsioUnixStream::Close() {
    {
        std::lock_guard lock(mutex_);
        if (!opened_) {
            return;
        }
        // opened_ is cleared under the lock, so a second Close returns at once instead of closing
        // twice.
        opened_ = false;
    }
    KCX_LOG(GetLogger(), log_level::kDebug, GetName(), "closing connection");
    if (GetServant()->GetIoContext().get_executor().running_in_this_thread()) {
        // On the I/O thread nothing else of the strand can run meanwhile, and
        // waiting for a queued job would wait for this very thread.
        CloseJob();
        return;
    }
    std::promise<void> done;
    // The lambda holds this and a reference to done. Both stay valid only because this thread
    // waits for set_value.
    boost::asio::dispatch(GetStrand(), [this, &done] {
        CloseJob();
        done.set_value();
    });
    done.get_future().wait();
}

void AsioUnixStream::CloseJob() {
    bool broken = false;
    {
        std::lock_guard lock(mutex_);
        broken = IsWriteBrokenNoLock();
        // Cleared before the close, so a later Cancel throws bad_descriptor instead of touching a
        // closed socket.
        hasDescriptor_ = false;
    }
    boost::system::error_code error;
    // Shutdown is skipped when the write side is already broken. not_connected is expected when
    // the peer has gone first, so it is not logged.
    if (!broken) {
        socket_.shutdown(UnixSocket::shutdown_both, error);
        if (error && error != boost::asio::error::not_connected) {
            KCX_LOG(GetLogger(), log_level::kDebug, GetName(), "failed to shutdown.\n{}",
                    DiagnosticText(boost::system::system_error(error, "shutdown")));
        }
    }
    socket_.close(error);
    if (error) {
        KCX_LOG(GetLogger(), log_level::kWarning, GetName(), "{} failed to close.\n{}", GetName(),
                DiagnosticText(boost::system::system_error(error, "close")));
    }
}

void AsioUnixStream::Cancel() {
    std::lock_guard lock(mutex_);
    CancelNoLock();
}

void AsioUnixStream::CancelNoLock() {
    KCX_LOG(GetLogger(), log_level::kDebug, GetName(), "cancel pending operations");
    // Without a descriptor, for example after CloseJob, the cancel is refused with bad_descriptor.
    if (!hasDescriptor_) {
        KCX_THROW(boost::system::system_error(boost::asio::error::bad_descriptor, "cancel"));
    }
    // The socket belongs to the strand: cancelling there also reaches a
    // transfer that was requested but has not started yet.
    if (GetStrand().running_in_this_thread()) {
        boost::system::error_code ignored;
        socket_.cancel(ignored);
        return;
    }
    // Posted rather than run here, and self keeps the stream alive until the job runs even if the
    // owner drops it.
    boost::asio::post(GetStrand(), [self = GetSharedSelf(), this] {
        boost::system::error_code ignored;
        socket_.cancel(ignored);
    });
}

std::shared_ptr<AsioStreamBase<UnixSocket>> AsioUnixStream::GetSharedSelf() { return shared_from_this(); }

}  // namespace kcx
