#pragma once

// Typed calls of the running service's contracts from the management agent's side: the
// arguments written with the contracts' own marshalling, the result read back with it.

#include <string>
#include <type_traits>

#include "support/adapter_scope_test.h"
#include "support/service_harness.h"

namespace velmora::service_testing {

template <class Interface, class R, class... Params, class... Args>
contracts_testing::Called<std::remove_cvref_t<R>> CallService(ManagementAgent& agent, R (Interface::*)(Params...),
                                                              const std::string& name, const Args&... args) {
    static_assert(sizeof...(Params) == sizeof...(Args), "one argument per parameter");
    const auto result = agent.Call(Interface::ContractName(), name, [&](kcx::AdvancedWriter& writer) {
        (communication::contracts::Marshal<std::remove_cvref_t<Params>>::Write(writer, args), ...);
    });
    contracts_testing::Called<std::remove_cvref_t<R>> called;
    called.code = result.code;
    called.message = result.message;
    if constexpr (!std::is_void_v<R>) {
        if (result.code == 0) {
            const auto* data = result.payload.GetData();
            called.value = contracts_testing::ReadResult<std::remove_cvref_t<R>>(
                contracts_testing::Bytes(data, data + result.payload.GetSize()));
        }
    }
    return called;
}

}  // namespace velmora::service_testing

// VELMORA_SERVICE_CALL(agent, IJobScope, Find, jobId): a call of the running service.
#define VELMORA_SERVICE_CALL(agent, Interface, method, ...)                                                   \
    ::velmora::service_testing::CallService((agent), &::velmora::communication::contracts::Interface::method, \
                                            #method __VA_OPT__(, ) __VA_ARGS__)
