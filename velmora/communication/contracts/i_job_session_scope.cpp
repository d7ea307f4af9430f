/*
 * Registers IJobSessionScope as a contract and fills its method table from the header's method
 * list, one row per listed method.
 */
#include "communication/contracts/i_job_session_scope.h"

#include "communication/contracts/method_invoker.h"

namespace velmora::communication::contracts {

VELMORA_DEFINE_CONTRACT_INTERFACE(IJobSessionScope)

void IJobSessionScope::FillMethodTable(kcx::MethodTable<IJobSessionScope>& table) {
  using Self = IJobSessionScope;
  VELMORA_IJOBSESSIONSCOPE_METHODS(VELMORA_CONTRACT_TABLE_ROW)
}

}  // namespace velmora::communication::contracts
