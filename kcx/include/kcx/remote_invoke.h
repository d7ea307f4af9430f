#pragma once

#include <memory>
#include <string_view>
#include <utility>

#include <kcx/advanced_serialization.h>
#include <kcx/remote_object.h>
#include <kcx/resizable_buffer.h>
#include <kcx/serialization/typed_values.h>

namespace kcx::detail {

// "Cannot perform the remote call. The client is not connected." once the invoker is gone.
std::shared_ptr<Invoker> LockInvoker(const RemoteObject& object);

// Invoker::InvokeImpl with the object's contract name, instance and time-out.
ResizableBuffer CallRemote(const RemoteObject& object, Invoker& invoker, std::string_view method, bool oneWay,
                           bool internal, ResizableBuffer arguments);

// The argument buffer reserves head room for the packet head and the invocation header,
// which are put in front of the arguments without moving them.
inline constexpr std::size_t kArgumentHeadRoom = 128;

// A remote call of a method without result. Each argument travels as one typed value
// (an overload of kcx::WriteValue).
template <class... Args>
void InvokeRetVoid(const RemoteObject& object, std::string_view method, bool oneWay, bool internal,
                   const Args&... args) {
    const std::shared_ptr<Invoker> invoker = LockInvoker(object);
    ResizableBuffer arguments(0, kArgumentHeadRoom);
    AdvancedWriter writer(arguments, invoker);
    (WriteValue(writer, args), ...);
    CallRemote(object, *invoker, method, oneWay, internal, std::move(arguments));
}

// A remote call whose result is read as one typed value (an overload of kcx::ReadValue);
// a one-way call returns a default-constructed value.
template <class R, class... Args>
R InvokeRetValue(const RemoteObject& object, std::string_view method, bool oneWay, bool internal, const Args&... args) {
    const std::shared_ptr<Invoker> invoker = LockInvoker(object);
    ResizableBuffer arguments(0, kArgumentHeadRoom);
    {
        AdvancedWriter writer(arguments, invoker);
        (WriteValue(writer, args), ...);
    }
    ResizableBuffer payload = CallRemote(object, *invoker, method, oneWay, internal, std::move(arguments));
    R value{};
    if (oneWay) {
        return value;
    }
    payload.SetPosition(0);
    AdvancedReader reader(payload, invoker);
    reader.CheckCtrlFieldAndGetIsNull(false, TypeCode::Structure, false);
    ReadValue(reader, value);
    reader.CheckCtrlFieldAndGetIsNull(false, TypeCode::StructureEnd, false);
    return value;
}

}  // namespace kcx::detail
