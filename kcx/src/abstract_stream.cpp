/*
 * Keeps the stream's read and write time-outs as nanoseconds behind millisecond accessors, builds
 * an exact read from repeated ReadAsync calls until the caller's buffer is full, and gives each
 * operation context a timer, a cancellation object and a process-wide number used in its trace
 * logs.
 */
#include <kcx/abstract_stream.h>

#include <kcx/detail/log.h>
#include <kcx/servant_interface.h>

#include <kcx/detail/cancellation_object.h>

#include <boost/asio/io_context.hpp>

#include <atomic>

namespace kcx {

namespace {

constexpr std::int64_t kNanosecondsPerMillisecond = 1000000;

// Shared by every operation context in the process, so each context's trace lines carry a distinct
// number.
std::atomic<std::uint64_t> operationCounter{0};

}  // namespace

AbstractStream::AbstractStream(ServantInterface* servant) : servant_(servant) {}

const std::shared_ptr<LoggerInterface>& AbstractStream::GetLogger() const { return servant_->GetLogger(); }

void AbstractStream::SetReadTimeout(std::uint32_t milliseconds) {
    // Even the largest value, 4294967295 ms, becomes about 4.29e15 ns, well within int64, so the
    // getter's division gives back exactly the milliseconds that were set.
    readTimeoutNs_.store(static_cast<std::int64_t>(milliseconds) * kNanosecondsPerMillisecond);
}

std::uint32_t AbstractStream::GetReadTimeout() const {
    return static_cast<std::uint32_t>(readTimeoutNs_.load() / kNanosecondsPerMillisecond);
}

void AbstractStream::SetWriteTimeout(std::uint32_t milliseconds) {
    writeTimeoutNs_.store(static_cast<std::int64_t>(milliseconds) * kNanosecondsPerMillisecond);
}

std::uint32_t AbstractStream::GetWriteTimeout() const {
    return static_cast<std::uint32_t>(writeTimeoutNs_.load() / kNanosecondsPerMillisecond);
}

namespace {

// One step of an exact read: keeps reading until the buffer is full.
struct ExactReadStep {
    // Each step is copied into the next ReadAsync; the buffer and handler are shared pointers so
    // every copy sees the same position and completes the same handler.
    StreamInterface* stream;
    std::shared_ptr<FixedBuffer> buffer;
    std::shared_ptr<StreamInterface::Handler> handler;

    void operator()(boost::future<std::size_t> result) const {
        if (result.has_exception()) {
            (*handler)(std::move(result));
            return;
        }
        const auto n = result.get();
        // A read of zero bytes before the buffer is full means the device ended, so the whole
        // exact read fails.
        if (n == 0) {
            detail::CompleteWithError<std::size_t>(*handler, KCX_ERROR_PTR(IoDeviceEndError()));
            return;
        }
        // For example, with count 10 and reads of 4 then 6: the position goes to 4 with 6
        // remaining, the step reads again, and then it completes with 10.
        buffer->SetPosition(buffer->GetPosition() + n);
        if (buffer->GetRemaining() != 0) {
            try {
                stream->ReadAsync(buffer->GetData() + buffer->GetPosition(), buffer->GetRemaining(), *this);
            } catch (...) {
                detail::CompleteWithError<std::size_t>(*handler, detail::CurrentErrorPtr());
            }
            return;
        }
        detail::CompleteWithValue<std::size_t>(*handler, buffer->GetSize());
    }
};

}  // namespace

void AbstractStream::ReadAsyncExactly(void* data, std::size_t count, Handler handler) {
    if (!handler) {
        KCX_THROW(std::runtime_error("The handler is empty."));
    }
    if (count == 0) {
        // An exact read of nothing is complete at once (a zero-byte stream read
        // would otherwise look like the end of the device).
        detail::PostCompleteWithValue<std::size_t>(servant_->GetIoContext(), std::move(handler), std::size_t{0});
        return;
    }
    auto buffer = std::make_shared<FixedBuffer>(data, count);
    // The first read goes straight to ReadAsync; each later read is issued from ExactReadStep.
    ReadAsync(data, count, ExactReadStep{this, std::move(buffer), std::make_shared<Handler>(std::move(handler))});
}

AbstractStream::AbstractOperationContext::AbstractOperationContext(std::string name, ServantInterface* servant,
                                                                   Handler handler)
    : timer(servant->GetIoContext()),
      handler(std::move(handler)),
      name(std::move(name)),
      servant(servant),
      number(++operationCounter) {
    cancellation = std::make_shared<CancellationObject>();
    KCX_LOG(servant->GetLogger(), log_level::kTrace, this->name, "OpCtx({}) create", number);
}

AbstractStream::AbstractOperationContext::~AbstractOperationContext() {
    KCX_LOG(servant->GetLogger(), log_level::kTrace, name, "OpCtx({}) destroy", number);
    cancellation.reset();
    handler = nullptr;
    boost::system::error_code ignored;
    // The error_code overload keeps a cancel failure from throwing out of the destructor.
    timer.cancel(ignored);
}

}  // namespace kcx
