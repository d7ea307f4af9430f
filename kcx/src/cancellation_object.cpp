#include "kcx/detail/cancellation_object.h"

#include <boost/thread/once.hpp>

#include "kcx/exceptions.h"

namespace kcx {

CancellationObject::CancellationObject()
    : state_(promise_.get_future().share()) {}

void CancellationObject::Cancel() {
  std::call_once(once_, [this] { promise_.set_value(); });
}

bool CancellationObject::IsReady() const { return state_.is_ready(); }

void CancellationObject::ThrowIfReady() const {
  if (IsReady()) {
    KCX_THROW(OperationAbortError("Operation aborted"));
  }
}

CancellationFuture::CancellationFuture() : object_(std::make_shared<CancellationObject>()) {}

CancellationFuture::CancellationFuture(std::shared_ptr<CancellationObject> object) : object_(std::move(object)) {}

}  // namespace kcx
