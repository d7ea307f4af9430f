#pragma once

// Calls of one contract served by a strict mock: the contract's method list drives one check
// per method. Each test unit instantiates only the mocks it serves, so that the per-method
// checks of the seven contracts can be compiled apart.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>

#include "communication/contracts/contract_scopes.h"
#include "support/contract_mocks.h"
#include "support/contract_testing.h"
#include "support/method_check.h"

namespace velmora::contracts_testing {

inline void PutScope(communication::contracts::ContractScopes& scopes,
                     std::shared_ptr<communication::contracts::IJobScope> scope) {
    scopes.job = std::move(scope);
}
inline void PutScope(communication::contracts::ContractScopes& scopes,
                     std::shared_ptr<communication::contracts::IBackupServerScope> scope) {
    scopes.backupServer = std::move(scope);
}
inline void PutScope(communication::contracts::ContractScopes& scopes,
                     std::shared_ptr<communication::contracts::INimbrelScope> scope) {
    scopes.nimbrel = std::move(scope);
}
inline void PutScope(communication::contracts::ContractScopes& scopes,
                     std::shared_ptr<communication::contracts::IFlrScope> scope) {
    scopes.flr = std::move(scope);
}
inline void PutScope(communication::contracts::ContractScopes& scopes,
                     std::shared_ptr<communication::contracts::IJobSessionScope> scope) {
    scopes.jobSession = std::move(scope);
}
inline void PutScope(communication::contracts::ContractScopes& scopes,
                     std::shared_ptr<communication::contracts::IOtherScopes> scope) {
    scopes.other = std::move(scope);
}
inline void PutScope(communication::contracts::ContractScopes& scopes,
                     std::shared_ptr<communication::contracts::IRepositoryScope> scope) {
    scopes.repository = std::move(scope);
}

// The seven contracts registered, `Interface` served by the strict mock that the test sets
// expectations on and the other six by strict mocks that nothing may reach.
template <class Interface, class Mock>
struct OneMockedContract {
    OneMockedContract() {
        communication::contracts::ContractScopes scopes = StrictMockScopes();
        PutScope(scopes, std::shared_ptr<Interface>(mock));
        communication::contracts::RegisterContractScopes(repository, scopes);
    }

    kcx::ContractRepository repository;
    std::shared_ptr<::testing::StrictMock<Mock>> mock = std::make_shared<::testing::StrictMock<Mock>>();
};

}  // namespace velmora::contracts_testing

// One row of a method list: the sample call reaches the method with the sample arguments and
// answers with the bytes of the sample result. Needs `Interface` and `served` (a OneMockedContract) in scope.
#define VELMORA_EXPECT_METHOD_REACHED(name, result, arguments)                                     \
    {                                                                                              \
        SCOPED_TRACE(#name);                                                                       \
        ::velmora::contracts_testing::MethodCheck check(&Interface::name);                         \
        EXPECT_CALL(*served.mock, name).WillOnce(check.Action());                                  \
        const ::velmora::contracts_testing::Outcome outcome = ::velmora::contracts_testing::Serve( \
            served.repository, Interface::ContractName(), #name, check.EncodedArguments());        \
        EXPECT_EQ(outcome.code, 0) << outcome.message;                                             \
        EXPECT_TRUE(check.SawTheSampleArguments());                                                \
        EXPECT_EQ(::velmora::contracts_testing::ToHex(outcome.payload),                            \
                  ::velmora::contracts_testing::ToHex(check.ExpectedPayload()));                   \
        ::testing::Mock::VerifyAndClearExpectations(served.mock.get());                            \
    }

// The body of a test that calls every method of one contract through the repository.
#define VELMORA_EXPECT_EVERY_METHOD_REACHED(InterfaceType, MockType, METHODS)        \
    {                                                                                \
        using Interface = InterfaceType;                                             \
        ::velmora::contracts_testing::OneMockedContract<Interface, MockType> served; \
        METHODS(VELMORA_EXPECT_METHOD_REACHED)                                       \
    }
