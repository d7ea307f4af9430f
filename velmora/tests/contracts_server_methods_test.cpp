// Every method of the backup-server, cloud-provider and repository contracts, called through
// the contract repository by its name, reads its arguments, reaches its object and answers
// with its result. The seven contracts are checked in three test files.

#include "support/contract_dispatch.h"

namespace velmora::communication::contracts {
namespace {

TEST(ServerContractsDispatchTest, EveryBackupServerScopeMethodReachesItsObject){VELMORA_EXPECT_EVERY_METHOD_REACHED(
    IBackupServerScope, contracts_testing::MockBackupServerScope,
    VELMORA_IBACKUPSERVERSCOPE_METHODS)} TEST(ServerContractsDispatchTest, EveryNimbrelScopeMethodReachesItsObject){
    VELMORA_EXPECT_EVERY_METHOD_REACHED(
        INimbrelScope, contracts_testing::MockNimbrelScope,
        VELMORA_INIMBRELSCOPE_METHODS)} TEST(ServerContractsDispatchTest, EveryRepositoryScopeMethodReachesItsObject) {
    VELMORA_EXPECT_EVERY_METHOD_REACHED(IRepositoryScope, contracts_testing::MockRepositoryScope,
                                        VELMORA_IREPOSITORYSCOPE_METHODS)
}

}  // namespace
}  // namespace velmora::communication::contracts
