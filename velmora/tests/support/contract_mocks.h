#pragma once

// Mocks of the seven contract interfaces, made from the interfaces' own method lists.

#include <gmock/gmock.h>

#include <memory>

#include "communication/contracts/contract_scopes.h"

namespace velmora::contracts_testing {

#define VELMORA_MOCK_CONTRACT_METHOD(name, result, arguments) MOCK_METHOD(result, name, arguments, (override));

namespace contracts = ::velmora::communication::contracts;

// Each mock's virtual functions, and those of its StrictMock, are compiled once, in
// contract_mocks.cpp: the seven contracts have about ninety methods, and every test unit that
// makes a mock would otherwise compile GoogleMock's machinery for all of them again.
#define VELMORA_DECLARE_CONTRACT_MOCK(member, Name, METHODS) \
    class Mock##Name : public contracts::I##Name {           \
    public:                                                  \
        Mock##Name();                                        \
        ~Mock##Name() override;                              \
        METHODS(VELMORA_MOCK_CONTRACT_METHOD)                \
    };
VELMORA_CONTRACTS(VELMORA_DECLARE_CONTRACT_MOCK)
#undef VELMORA_DECLARE_CONTRACT_MOCK

#undef VELMORA_MOCK_CONTRACT_METHOD

// The seven contracts, each served by a strict mock, so that a call reaching the wrong method
// of any of them fails the test; each mock under its contract's member name and its own type,
// for expectations.
struct StrictMocks {
#define VELMORA_STRICT_MOCK_MEMBER(member, Name, METHODS) \
    std::shared_ptr<::testing::StrictMock<Mock##Name>> member = std::make_shared<::testing::StrictMock<Mock##Name>>();
    VELMORA_CONTRACTS(VELMORA_STRICT_MOCK_MEMBER)
#undef VELMORA_STRICT_MOCK_MEMBER

    communication::contracts::ContractScopes Scopes() const {
        communication::contracts::ContractScopes scopes;
#define VELMORA_STRICT_MOCK_SCOPE(member, Name, METHODS) scopes.member = member;
        VELMORA_CONTRACTS(VELMORA_STRICT_MOCK_SCOPE)
#undef VELMORA_STRICT_MOCK_SCOPE
        return scopes;
    }
};

inline communication::contracts::ContractScopes StrictMockScopes() { return StrictMocks().Scopes(); }

}  // namespace velmora::contracts_testing

#define VELMORA_EXTERN_STRICT_MOCK(member, Name, METHODS) \
    extern template class ::testing::StrictMock<::velmora::contracts_testing::Mock##Name>;
VELMORA_CONTRACTS(VELMORA_EXTERN_STRICT_MOCK)
#undef VELMORA_EXTERN_STRICT_MOCK
