/*
 * Registers INimbrelScope as a contract and fills its method table from the header's method list,
 * one row per listed method.
 */
#include "communication/contracts/i_nimbrel_scope.h"

#include "communication/contracts/method_invoker.h"

namespace velmora::communication::contracts {

VELMORA_DEFINE_CONTRACT_INTERFACE(INimbrelScope)

void INimbrelScope::FillMethodTable(kcx::MethodTable<INimbrelScope>& table) {
  using Self = INimbrelScope;
  VELMORA_INIMBRELSCOPE_METHODS(VELMORA_CONTRACT_TABLE_ROW)
}

}  // namespace velmora::communication::contracts
