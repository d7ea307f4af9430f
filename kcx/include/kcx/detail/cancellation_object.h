#pragma once

#include <atomic>
#include <memory>

namespace kcx {

// The state behind a cancellation handle: ready once cancellation is requested. A flag, not a
// promise: every stream operation owns one, and a promise left unset throws broken_promise
// inside its destructor (an exception per operation, for nothing).
class CancellationObject {
public:
    CancellationObject() = default;

    // Requests cancellation; later requests change nothing.
    void Cancel();
    bool IsReady() const;
    // kcx::OperationAbortError "Operation aborted" once cancellation has been requested.
    void ThrowIfReady() const;

private:
    std::atomic<bool> cancelled_{false};
};

// The caller's cancellation handle, given to operations that can be cancelled.
class CancellationFuture {
public:
    CancellationFuture();
    explicit CancellationFuture(std::shared_ptr<CancellationObject> object);

    const std::shared_ptr<CancellationObject>& GetObject() const noexcept { return object_; }
    void Cancel() const { object_->Cancel(); }

private:
    std::shared_ptr<CancellationObject> object_;
};

}  // namespace kcx
