#include "communication/contracts/contract_scopes.h"

#include <stdexcept>
#include <utility>


namespace velmora::communication::contracts {

namespace {

template <class I>
void RegisterOne(kcx::ContractRepository& repository, std::shared_ptr<I> scope) {
  repository.Replace<I, I>(kcx::Contract::Type::Stateless,
                           [scope = std::move(scope)](const kcx::types::Guid&) { return scope; });
}

}  // namespace

void RegisterContractScopes(kcx::ContractRepository& repository, const ContractScopes& scopes) {
  // An empty object would reach the method table as a null pointer: refuse it before anything changes.
  if (!scopes.job || !scopes.backupServer || !scopes.nimbrel || !scopes.flr || !scopes.jobSession || !scopes.other ||
      !scopes.repository) {
    throw std::invalid_argument("Every contract needs its scope object.");
  }
  RegisterOne(repository, scopes.job);
  RegisterOne(repository, scopes.backupServer);
  RegisterOne(repository, scopes.nimbrel);
  RegisterOne(repository, scopes.flr);
  RegisterOne(repository, scopes.jobSession);
  RegisterOne(repository, scopes.other);
  RegisterOne(repository, scopes.repository);
}

}  // namespace velmora::communication::contracts
