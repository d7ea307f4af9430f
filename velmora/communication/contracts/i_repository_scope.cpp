/*
 * Registers IRepositoryScope as a contract and fills its method table from the header's method
 * list, one row per listed method.
 */
#include "communication/contracts/i_repository_scope.h"

#include "communication/contracts/method_invoker.h"

namespace velmora::communication::contracts {

VELMORA_DEFINE_CONTRACT_INTERFACE(IRepositoryScope)

void IRepositoryScope::FillMethodTable(kcx::MethodTable<IRepositoryScope>& table) {
  using Self = IRepositoryScope;
  VELMORA_IREPOSITORYSCOPE_METHODS(VELMORA_CONTRACT_TABLE_ROW)
}

}  // namespace velmora::communication::contracts
