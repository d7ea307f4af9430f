#pragma once

// The seven served contracts and their registration in a contract repository.

#include <memory>

#include "communication/contracts/i_backup_server_scope.h"
#include "communication/contracts/i_flr_scope.h"
#include "communication/contracts/i_job_scope.h"
#include "communication/contracts/i_job_session_scope.h"
#include "communication/contracts/i_nimbrel_scope.h"
#include "communication/contracts/i_other_scopes.h"
#include "communication/contracts/i_repository_scope.h"
#include "kcx/contract_repository.h"

// The seven served contracts, in the order they are registered: X(member, Name, METHODS) for the
// interface I##Name, its object `member` in ContractScopes and its method rows METHODS. Every
// other list of the contracts (the scopes' members, the registration, the test mocks) is made
// from this one.
#define VELMORA_CONTRACTS(X)                                               \
    X(job, JobScope, VELMORA_IJOBSCOPE_METHODS)                            \
    X(backupServer, BackupServerScope, VELMORA_IBACKUPSERVERSCOPE_METHODS) \
    X(nimbrel, NimbrelScope, VELMORA_INIMBRELSCOPE_METHODS)                \
    X(flr, FlrScope, VELMORA_IFLRSCOPE_METHODS)                            \
    X(jobSession, JobSessionScope, VELMORA_IJOBSESSIONSCOPE_METHODS)       \
    X(other, OtherScopes, VELMORA_IOTHERSCOPES_METHODS)                    \
    X(repository, RepositoryScope, VELMORA_IREPOSITORYSCOPE_METHODS)

namespace velmora::communication::contracts {

// The objects that serve the seven contracts, one each, shared by all calls.
struct ContractScopes {
#define VELMORA_CONTRACT_SCOPE_MEMBER(member, Name, METHODS) std::shared_ptr<I##Name> member;
    VELMORA_CONTRACTS(VELMORA_CONTRACT_SCOPE_MEMBER)
#undef VELMORA_CONTRACT_SCOPE_MEMBER
};

// Registers the seven contracts as stateless, in the order of VELMORA_CONTRACTS; each factory
// returns its object whatever instance GUID a call names. A contract already registered is
// replaced in one step under the repository's lock, so a call running meanwhile finds the old
// or the new object, never none. Throws std::invalid_argument, registering nothing, when an
// object is missing.
void RegisterContractScopes(kcx::ContractRepository& repository, const ContractScopes& scopes);

}  // namespace velmora::communication::contracts
