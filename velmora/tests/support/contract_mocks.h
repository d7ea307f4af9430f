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

class MockJobScope : public contracts::IJobScope {
 public:
  VELMORA_IJOBSCOPE_METHODS(VELMORA_MOCK_CONTRACT_METHOD)
};

class MockJobSessionScope : public contracts::IJobSessionScope {
 public:
  VELMORA_IJOBSESSIONSCOPE_METHODS(VELMORA_MOCK_CONTRACT_METHOD)
};

class MockBackupServerScope : public contracts::IBackupServerScope {
 public:
  VELMORA_IBACKUPSERVERSCOPE_METHODS(VELMORA_MOCK_CONTRACT_METHOD)
};

class MockNimbrelScope : public contracts::INimbrelScope {
 public:
  VELMORA_INIMBRELSCOPE_METHODS(VELMORA_MOCK_CONTRACT_METHOD)
};

class MockRepositoryScope : public contracts::IRepositoryScope {
 public:
  VELMORA_IREPOSITORYSCOPE_METHODS(VELMORA_MOCK_CONTRACT_METHOD)
};

class MockFlrScope : public contracts::IFlrScope {
 public:
  VELMORA_IFLRSCOPE_METHODS(VELMORA_MOCK_CONTRACT_METHOD)
};

class MockOtherScopes : public contracts::IOtherScopes {
 public:
  VELMORA_IOTHERSCOPES_METHODS(VELMORA_MOCK_CONTRACT_METHOD)
};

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
