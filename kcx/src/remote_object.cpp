/*
 * Gives a remote object its identity and its way to call the peer. Each object gets a fresh
 * instance id and the default timeout, and it holds its invoker weakly. CallRemote sends a call
 * tagged with the object's contract name, instance id and timeout, through an invoker that
 * LockInvoker has turned back into a strong reference.
 */
#include <kcx/remote_object.h>

#include <stdexcept>

#include <kcx/endpoint.h>
#include <kcx/exceptions.h>
#include <kcx/invoker.h>
#include <kcx/remote_invoke.h>

namespace kcx {
namespace {

std::shared_ptr<Invoker> InvokerOf(const std::shared_ptr<Endpoint>& endpoint) {
    // Without an endpoint or an invoker the object is never built: bad_weak_ptr is thrown before
    // the delegated constructor runs.
    if (!endpoint || !endpoint->GetInvoker()) {
        throw std::bad_weak_ptr();
    }
    return endpoint->GetInvoker();
}

}  // namespace

RemoteObject::RemoteObject(const std::shared_ptr<Invoker>& invoker)
    : invoker_(invoker),
      instanceId_(types::Guid::NewGuid()),
      timeout_(DefaultTimeout) {}

RemoteObject::RemoteObject(const std::shared_ptr<Endpoint>& endpoint) : RemoteObject(InvokerOf(endpoint)) {}

RemoteObject::~RemoteObject() = default;

namespace detail {

std::shared_ptr<Invoker> LockInvoker(const RemoteObject& object) {
    auto invoker = object.GetInvoker().lock();
    // An invoker that no longer exists throws here instead of being returned as null.
    if (!invoker) {
        KCX_THROW(std::runtime_error("Cannot perform the remote call. The client is not connected."));
    }
    return invoker;
}

ResizableBuffer CallRemote(const RemoteObject& object, Invoker& invoker, std::string_view method, bool oneWay,
                           bool internal, ResizableBuffer arguments) {
    return invoker.InvokeImpl(object.GetContractName(), method, object.GetInstanceId(), oneWay, internal,
                              object.GetTimeout(), std::move(arguments));
}

}  // namespace detail
}  // namespace kcx
