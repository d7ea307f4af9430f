#pragma once

// Mocks of the seven contract interfaces, made from the interfaces' own method lists.

#include <gmock/gmock.h>

#include <memory>

#include "communication/contracts/backup_server_scope.h"
#include "communication/contracts/contract_scopes.h"
#include "communication/contracts/flr_scope.h"
#include "communication/contracts/job_scope.h"
#include "communication/contracts/job_session_scope.h"
#include "communication/contracts/nimbrel_scope.h"
#include "communication/contracts/other_scopes.h"
#include "communication/contracts/repository_scope.h"

namespace velmora::contracts_testing {

#define VELMORA_MOCK_CONTRACT_METHOD(name, result, arguments) MOCK_METHOD(result, name, arguments, (override));

namespace contracts = ::velmora::communication::contracts;

// Each mock's virtual functions, and those of its StrictMock, are compiled once, in
// contract_mocks.cpp: the seven contracts have about ninety methods, and every test unit that
// makes a mock would otherwise compile GoogleMock's machinery for all of them again.
#define VELMORA_CONTRACT_MOCKS(X)                                       \
  X(MockJobScope, IJobScope, VELMORA_IJOBSCOPE_METHODS)                 \
  X(MockJobSessionScope, IJobSessionScope, VELMORA_IJOBSESSIONSCOPE_METHODS) \
  X(MockBackupServerScope, IBackupServerScope, VELMORA_IBACKUPSERVERSCOPE_METHODS) \
  X(MockNimbrelScope, INimbrelScope, VELMORA_INIMBRELSCOPE_METHODS)     \
  X(MockRepositoryScope, IRepositoryScope, VELMORA_IREPOSITORYSCOPE_METHODS) \
  X(MockFlrScope, IFlrScope, VELMORA_IFLRSCOPE_METHODS)                 \
  X(MockOtherScopes, IOtherScopes, VELMORA_IOTHERSCOPES_METHODS)

#define VELMORA_DECLARE_CONTRACT_MOCK(Mock, Interface, METHODS) \
  class Mock : public contracts::Interface {                    \
   public:                                                      \
    Mock();                                                     \
    ~Mock() override;                                           \
    METHODS(VELMORA_MOCK_CONTRACT_METHOD)                       \
  };
VELMORA_CONTRACT_MOCKS(VELMORA_DECLARE_CONTRACT_MOCK)
#undef VELMORA_DECLARE_CONTRACT_MOCK

#undef VELMORA_MOCK_CONTRACT_METHOD

// The seven contracts, each served by a strict mock, so that a call reaching the wrong method
// of any of them fails the test.
inline communication::contracts::ContractScopes StrictMockScopes() {
  using ::testing::StrictMock;
  return communication::contracts::ContractScopes{
      std::make_shared<StrictMock<MockJobScope>>(),        std::make_shared<StrictMock<MockBackupServerScope>>(),
      std::make_shared<StrictMock<MockNimbrelScope>>(),    std::make_shared<StrictMock<MockFlrScope>>(),
      std::make_shared<StrictMock<MockJobSessionScope>>(), std::make_shared<StrictMock<MockOtherScopes>>(),
      std::make_shared<StrictMock<MockRepositoryScope>>(),
  };
}

}  // namespace velmora::contracts_testing

#define VELMORA_EXTERN_STRICT_MOCK(Mock, Interface, METHODS) \
  extern template class ::testing::StrictMock<::velmora::contracts_testing::Mock>;
VELMORA_CONTRACT_MOCKS(VELMORA_EXTERN_STRICT_MOCK)
#undef VELMORA_EXTERN_STRICT_MOCK
