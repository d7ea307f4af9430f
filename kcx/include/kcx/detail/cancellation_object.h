#pragma once

#include <memory>
#include <mutex>

#include <boost/thread/future.hpp>

namespace kcx {

// The state behind a cancellation handle: ready once cancellation is requested.
class CancellationObject {
 public:
  CancellationObject();

  // Requests cancellation; later requests change nothing.
  void Cancel();
  bool IsReady() const;
  // kcx::OperationAbortError "Operation aborted" once cancellation has been requested.
  void ThrowIfReady() const;

 private:
  boost::promise<void> promise_;
  boost::shared_future<void> state_;
  std::once_flag once_;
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
