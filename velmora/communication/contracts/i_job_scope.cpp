#include "communication/contracts/i_job_scope.h"

#include "communication/contracts/method_invoker.h"

namespace velmora::communication::contracts {

VELMORA_DEFINE_CONTRACT_INTERFACE(IJobScope)

void IJobScope::FillMethodTable(kcx::MethodTable<IJobScope>& table) {
  using Self = IJobScope;
  VELMORA_IJOBSCOPE_METHODS(VELMORA_CONTRACT_TABLE_ROW)
  // A management agent may send no start options at all: the job then starts with the defaults.
  table.insert_or_assign(
      "Start", MakeInvokerReading<Marshal<common::Guid>, MessageOrEmpty<::agent::DTO::Backup::JobStartOptions>>(
                   &IJobScope::Start));
}

}  // namespace velmora::communication::contracts
