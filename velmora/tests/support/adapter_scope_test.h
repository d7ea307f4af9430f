#pragma once

// An adapter scope served in-process: a REST client logged in to the fake backup agent
// (agentclientlib's CScopeTest: script answers, check the requests sent) and a contract
// repository in which the test registers the scope under test. Calls go through the contract's
// method table and its marshalling, as the management agent's calls do, and the result is read
// back with the same marshalling.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include <nlohmann/json.hpp>

#include "kcx/contract_repository.h"
#include "support/ScopeTest.h"
#include "support/contract_testing.h"
#include "support/log_records.h"

namespace velmora::contracts_testing {

// The outcome of one call: code 0 and the result, or the error code and message.
template <class R>
struct Called {
    int code = 0;
    std::string message;
    std::optional<R> value;  // set when code is 0
    bool Ok() const { return code == 0; }
};

template <>
struct Called<void> {
    int code = 0;
    std::string message;
    bool Ok() const { return code == 0; }
};

// Reads the result bytes of a served call ([22] value [2A]) back into the method's result.
template <class R>
R ReadResult(const Bytes& payload) {
    Bytes inner;
    if (payload.size() >= 2) inner.assign(payload.begin() + 1, payload.end() - 1);
    R value{};
    const Outcome read = ReadAsCall(
        inner, [&](kcx::AdvancedReader& reader) { value = communication::contracts::Marshal<R>::Read(reader); });
    if (read.code != 0) throw std::runtime_error("The result does not read back: " + read.message);
    return value;
}

// Calls `Interface::method` by its name with the given arguments, through the repository.
template <class Interface, class R, class... Params, class... Args>
Called<std::remove_cvref_t<R>> CallMethod(const kcx::ContractRepository& repository, R (Interface::*)(Params...),
                                          const std::string& name, const Args&... args) {
    static_assert(sizeof...(Params) == sizeof...(Args), "one argument per parameter");
    const Bytes arguments = Encode([&](kcx::AdvancedWriter& writer) {
        (communication::contracts::Marshal<std::remove_cvref_t<Params>>::Write(writer, args), ...);
    });
    const Outcome outcome = Serve(repository, Interface::ContractName(), name, arguments);
    Called<std::remove_cvref_t<R>> called;
    called.code = outcome.code;
    called.message = outcome.message;
    if constexpr (!std::is_void_v<R>) {
        if (outcome.code == 0) called.value = ReadResult<std::remove_cvref_t<R>>(outcome.payload);
    }
    return called;
}

class AdapterScopeTest : public agentclientlib::testing::CScopeTest {
protected:
    // Log records written before the test are forgotten.
    void SetUp() override {
        CScopeTest::SetUp();
        testing_support::LogRecords::Instance().Take();
    }

    // "METHOD target" of each request sent since SetUp (or the last Forget), in order.
    std::vector<std::string> SentLines() {
        std::vector<std::string> lines;
        for (const auto& request : Sent()) lines.push_back(request.method + " " + request.target);
        return lines;
    }

    // The service's own records of the category since the last call; the others are dropped.
    static std::vector<testing_support::LogRecord> RecordsOf(std::string_view category) {
        return testing_support::LogRecords::Instance().Take(std::string(category) + ".");
    }

    // Serves `scope` for its contract (stateless: one object for every call).
    template <class Interface>
    void Serve(std::shared_ptr<Interface> scope) {
        repository_.Replace<Interface, Interface>(kcx::Contract::Type::Stateless,
                                                  [scope](const kcx::types::Guid&) { return scope; });
    }

    const kcx::ContractRepository& Repository() const { return repository_; }

private:
    kcx::ContractRepository repository_;
};

// The backup agent's error answer.
inline nlohmann::json AgentError(const std::string& message, const std::string& type = "InternalError") {
    return {{"type", type}, {"message", message}, {"stackTrace", ""}};
}

}  // namespace velmora::contracts_testing

// VELMORA_CALL(IJobScope, Find, jobId): the method of the served contract, by its name.
#define VELMORA_CALL(Interface, method, ...)                                                                        \
    ::velmora::contracts_testing::CallMethod(Repository(), &::velmora::communication::contracts::Interface::method, \
                                             #method __VA_OPT__(, ) __VA_ARGS__)
