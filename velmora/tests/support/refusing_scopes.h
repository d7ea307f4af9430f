#pragma once

// Scope objects for the seven contracts whose every method refuses the call once its
// arguments are read (std::runtime_error "refused"). For programs that exercise the
// contracts' decoding or the framework around them (fuzz targets, benchmarks): a subclass
// overrides the one method it serves.

#include <memory>
#include <stdexcept>

#include "communication/contracts/contract_scopes.h"

namespace velmora::contracts_testing {

#define VELMORA_REFUSED_METHOD(name, result, arguments) \
  result name arguments override { throw std::runtime_error("refused"); }

struct RefusingJobScope : communication::contracts::IJobScope {
  VELMORA_IJOBSCOPE_METHODS(VELMORA_REFUSED_METHOD)
};
struct RefusingBackupServerScope : communication::contracts::IBackupServerScope {
  VELMORA_IBACKUPSERVERSCOPE_METHODS(VELMORA_REFUSED_METHOD)
};
struct RefusingNimbrelScope : communication::contracts::INimbrelScope {
  VELMORA_INIMBRELSCOPE_METHODS(VELMORA_REFUSED_METHOD)
};
struct RefusingFlrScope : communication::contracts::IFlrScope {
  VELMORA_IFLRSCOPE_METHODS(VELMORA_REFUSED_METHOD)
};
struct RefusingJobSessionScope : communication::contracts::IJobSessionScope {
  VELMORA_IJOBSESSIONSCOPE_METHODS(VELMORA_REFUSED_METHOD)
};
struct RefusingOtherScopes : communication::contracts::IOtherScopes {
  VELMORA_IOTHERSCOPES_METHODS(VELMORA_REFUSED_METHOD)
};
struct RefusingRepositoryScope : communication::contracts::IRepositoryScope {
  VELMORA_IREPOSITORYSCOPE_METHODS(VELMORA_REFUSED_METHOD)
};

#undef VELMORA_REFUSED_METHOD

inline communication::contracts::ContractScopes MakeRefusingScopes() {
  return communication::contracts::ContractScopes{
      std::make_shared<RefusingJobScope>(),        std::make_shared<RefusingBackupServerScope>(),
      std::make_shared<RefusingNimbrelScope>(),    std::make_shared<RefusingFlrScope>(),
      std::make_shared<RefusingJobSessionScope>(), std::make_shared<RefusingOtherScopes>(),
      std::make_shared<RefusingRepositoryScope>()};
}

}  // namespace velmora::contracts_testing
