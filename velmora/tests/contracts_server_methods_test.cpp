// Every method of the backup-server, cloud-provider and repository contracts, called through
// the contract repository by its name, reads its arguments, reaches its object and answers
// with its result. The seven contracts are checked in three test programs that compile side by
// side.

#include "support/contract_dispatch.h"

namespace velmora::communication::contracts {
namespace {

VELMORA_EVERY_METHOD_TEST(EveryBackupServerScopeMethodReachesItsObject, IBackupServerScope,
                          contracts_testing::MockBackupServerScope, VELMORA_IBACKUPSERVERSCOPE_METHODS)
VELMORA_EVERY_METHOD_TEST(EveryNimbrelScopeMethodReachesItsObject, INimbrelScope,
                          contracts_testing::MockNimbrelScope, VELMORA_INIMBRELSCOPE_METHODS)
VELMORA_EVERY_METHOD_TEST(EveryRepositoryScopeMethodReachesItsObject, IRepositoryScope,
                          contracts_testing::MockRepositoryScope, VELMORA_IREPOSITORYSCOPE_METHODS)

}  // namespace
}  // namespace velmora::communication::contracts
