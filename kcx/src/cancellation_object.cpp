/*
 * A shared atomic flag that marks an operation as cancelled. ThrowIfReady turns that flag into
 * OperationAbortError. A CancellationFuture either creates its own CancellationObject or shares
 * one that is passed in, so every holder sees the same flag.
 */
#include <kcx/detail/cancellation_object.h>

#include <kcx/exceptions.h>

namespace kcx {

void CancellationObject::Cancel() { cancelled_.store(true); }

bool CancellationObject::IsReady() const { return cancelled_.load(); }

void CancellationObject::ThrowIfReady() const {
    if (IsReady()) {
        KCX_THROW(OperationAbortError("Operation aborted"));
    }
}

CancellationFuture::CancellationFuture() : object_(std::make_shared<CancellationObject>()) {}

CancellationFuture::CancellationFuture(std::shared_ptr<CancellationObject> object) : object_(std::move(object)) {}

}  // namespace kcx
