#pragma once

// The seven served contracts and their registration in a contract repository.

#include <memory>

#include "communication/contracts/backup_server_scope.h"
#include "communication/contracts/flr_scope.h"
#include "communication/contracts/job_scope.h"
#include "communication/contracts/job_session_scope.h"
#include "communication/contracts/nimbrel_scope.h"
#include "communication/contracts/other_scopes.h"
#include "communication/contracts/repository_scope.h"
#include "kcx/contract_repository.h"

namespace velmora::communication::contracts {

// The objects that serve the seven contracts, one each, shared by all calls.
struct ContractScopes {
  std::shared_ptr<IJobScope> job;
  std::shared_ptr<IBackupServerScope> backupServer;
  std::shared_ptr<INimbrelScope> nimbrel;
  std::shared_ptr<IFlrScope> flr;
  std::shared_ptr<IJobSessionScope> jobSession;
  std::shared_ptr<IOtherScopes> other;
  std::shared_ptr<IRepositoryScope> repository;
};

// Registers the seven contracts as stateless, in the order IJobScope, IBackupServerScope,
// INimbrelScope, IFlrScope, IJobSessionScope, IOtherScopes, IRepositoryScope; each factory
// returns its object whatever instance GUID a call names. A contract already registered is
// replaced in one step under the repository's lock, so a call running meanwhile finds the old
// or the new object, never none. Throws std::invalid_argument, registering nothing, when an
// object is missing.
void RegisterContractScopes(kcx::ContractRepository& repository, const ContractScopes& scopes);

}  // namespace velmora::communication::contracts
