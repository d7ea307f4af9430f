#pragma once

// The method invoker of one contract method, made from the method's signature: it reads
// the arguments in their order, each by its kind (marshalling.h), calls the method and
// writes the result by its kind, or nothing for a method without result. Include only
// where a method table is filled: the templates are instantiated there.

#include <tuple>
#include <type_traits>

#include "communication/contracts/marshalling.h"
#include "kcx/contract_repository.h"

namespace velmora::communication::contracts {

// With an explicit reading rule per argument (a type with a static Read(reader)).
template <class... Readers, class I, class R, class... Args>
kcx::MethodStub<I> MakeInvokerReading(R (I::*method)(Args...)) {
    static_assert(sizeof...(Readers) == sizeof...(Args), "one reading rule per argument");
    return
        [method](I* self, [[maybe_unused]] kcx::AdvancedReader& reader, [[maybe_unused]] kcx::AdvancedWriter& writer) {
            // List initialisation evaluates left to right: the arguments are read in the order they travel,
            // and all of them before the method is called.
            std::tuple<std::remove_cvref_t<Args>...> arguments{Readers::Read(reader)...};
            auto call = [self, method](auto&... argument) -> R { return (self->*method)(argument...); };
            if constexpr (std::is_void_v<R>) {
                std::apply(call, arguments);
            } else {
                Marshal<std::remove_cvref_t<R>>::Write(writer, std::apply(call, arguments));
            }
        };
}

// Every argument read by the rule of its kind.
template <class I, class R, class... Args>
kcx::MethodStub<I> MakeInvoker(R (I::*method)(Args...)) {
    return MakeInvokerReading<Marshal<std::remove_cvref_t<Args>>...>(method);
}

}  // namespace velmora::communication::contracts

// One row of a method table, for FillMethodTable of the interface named `Self` in scope.
#define VELMORA_CONTRACT_TABLE_ROW(name, result, arguments) \
    table.emplace(#name, ::velmora::communication::contracts::MakeInvoker(&Self::name));

// The parts of a contract interface that only name it: its construction and its URI.
#define VELMORA_DEFINE_CONTRACT_INTERFACE(Interface)                                               \
    Interface::Interface(const ::kcx::types::Guid& instanceId) : ::kcx::LocalObject(instanceId) {} \
    Interface::~Interface() = default;                                                             \
    std::string Interface::ContractName() { return ::velmora::communication::contracts::MakeContractUri(#Interface); }
