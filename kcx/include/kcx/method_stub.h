#pragma once

#include <tuple>
#include <type_traits>

#include <kcx/contract_repository.h>
#include <kcx/serialization/typed_values.h>

namespace kcx {

// A method stub for a contract's method table: reads the arguments in declaration order
// (each with an overload of kcx::ReadValue), calls the method and writes its result, if
// any, as one typed value (kcx::WriteValue).
template <class I, class R, class... Args>
MethodStub<I> MakeMethodStub(R (I::*method)(Args...)) {
    return [method](I* self, AdvancedReader& reader, AdvancedWriter& writer) {
        std::tuple<std::remove_cvref_t<Args>...> arguments;
        std::apply([&reader](auto&... argument) { (ReadValue(reader, argument), ...); }, arguments);
        auto call = [self, method](auto&... argument) { return (self->*method)(argument...); };
        if constexpr (std::is_void_v<R>) {
            std::apply(call, arguments);
        } else {
            WriteValue(writer, std::apply(call, arguments));
        }
    };
}

}  // namespace kcx
