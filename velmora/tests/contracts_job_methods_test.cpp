// Every method of the job and job-session contracts, called through the contract repository
// by its name, reads its arguments, reaches its object and answers with its result. The seven
// contracts are checked in three test files.

#include "support/contract_dispatch.h"

namespace velmora::communication::contracts {
namespace {

TEST(JobContractsDispatchTest, EveryJobScopeMethodReachesItsObject){
    VELMORA_EXPECT_EVERY_METHOD_REACHED(IJobScope, contracts_testing::MockJobScope,
                                        VELMORA_IJOBSCOPE_METHODS)} TEST(JobContractsDispatchTest,
                                                                         EveryJobSessionScopeMethodReachesItsObject) {
    VELMORA_EXPECT_EVERY_METHOD_REACHED(IJobSessionScope, contracts_testing::MockJobSessionScope,
                                        VELMORA_IJOBSESSIONSCOPE_METHODS)
}

}  // namespace
}  // namespace velmora::communication::contracts
