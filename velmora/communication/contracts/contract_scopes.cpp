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
#define VELMORA_SCOPE_MISSING(member, Name, METHODS) || !scopes.member
  if (false VELMORA_CONTRACTS(VELMORA_SCOPE_MISSING)) {
    throw std::invalid_argument("Every contract needs its scope object.");
  }
#undef VELMORA_SCOPE_MISSING
#define VELMORA_REGISTER_SCOPE(member, Name, METHODS) RegisterOne(repository, scopes.member);
  VELMORA_CONTRACTS(VELMORA_REGISTER_SCOPE)
#undef VELMORA_REGISTER_SCOPE
}

}  // namespace velmora::communication::contracts
