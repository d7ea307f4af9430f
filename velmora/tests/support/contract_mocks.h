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
  class Mock##Name : public contracts::I##Name {             \
   public:                                                   \
    Mock##Name();                                            \
    ~Mock##Name() override;                                  \
    METHODS(VELMORA_MOCK_CONTRACT_METHOD)                    \
  };
VELMORA_CONTRACTS(VELMORA_DECLARE_CONTRACT_MOCK)
#undef VELMORA_DECLARE_CONTRACT_MOCK

#undef VELMORA_MOCK_CONTRACT_METHOD

// The seven contracts, each served by a strict mock, so that a call reaching the wrong method
// of any of them fails the test.
inline communication::contracts::ContractScopes StrictMockScopes() {
  communication::contracts::ContractScopes scopes;
#define VELMORA_STRICT_MOCK_SCOPE(member, Name, METHODS) \
  scopes.member = std::make_shared<::testing::StrictMock<Mock##Name>>();
  VELMORA_CONTRACTS(VELMORA_STRICT_MOCK_SCOPE)
#undef VELMORA_STRICT_MOCK_SCOPE
  return scopes;
}

}  // namespace velmora::contracts_testing

#define VELMORA_EXTERN_STRICT_MOCK(member, Name, METHODS) \
  extern template class ::testing::StrictMock<::velmora::contracts_testing::Mock##Name>;
VELMORA_CONTRACTS(VELMORA_EXTERN_STRICT_MOCK)
#undef VELMORA_EXTERN_STRICT_MOCK
