/*
 * Defines the backup server contract interface and fills its method table with one invoker row per
 * method in VELMORA_IBACKUPSERVERSCOPE_METHODS.
 */
#include "communication/contracts/i_backup_server_scope.h"

#include "communication/contracts/method_invoker.h"

namespace velmora::communication::contracts {

VELMORA_DEFINE_CONTRACT_INTERFACE(IBackupServerScope)

void IBackupServerScope::FillMethodTable(kcx::MethodTable<IBackupServerScope>& table) {
  using Self = IBackupServerScope;
  VELMORA_IBACKUPSERVERSCOPE_METHODS(VELMORA_CONTRACT_TABLE_ROW)
}

}  // namespace velmora::communication::contracts
