/*
 * Registers IOtherScopes as a contract and fills its method table from the header's method list,
 * one row per listed method.
 */
#include "communication/contracts/i_other_scopes.h"

#include "communication/contracts/method_invoker.h"

namespace velmora::communication::contracts {

VELMORA_DEFINE_CONTRACT_INTERFACE(IOtherScopes)

void IOtherScopes::FillMethodTable(kcx::MethodTable<IOtherScopes>& table) {
  using Self = IOtherScopes;
  VELMORA_IOTHERSCOPES_METHODS(VELMORA_CONTRACT_TABLE_ROW)
}

}  // namespace velmora::communication::contracts
