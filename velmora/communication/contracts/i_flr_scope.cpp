/*
 * Defines the file-level restore contract interface and fills its method table with one plain
 * invoker row per listed method.
 */
#include "communication/contracts/i_flr_scope.h"

#include "communication/contracts/method_invoker.h"

namespace velmora::communication::contracts {

VELMORA_DEFINE_CONTRACT_INTERFACE(IFlrScope)

void IFlrScope::FillMethodTable(kcx::MethodTable<IFlrScope>& table) {
  using Self = IFlrScope;
  VELMORA_IFLRSCOPE_METHODS(VELMORA_CONTRACT_TABLE_ROW)
}

}  // namespace velmora::communication::contracts
