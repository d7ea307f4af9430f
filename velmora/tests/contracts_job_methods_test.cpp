// Every method of the job and job-session contracts, called through the contract repository
// by its name, reads its arguments, reaches its object and answers with its result. The seven
// contracts are checked in three test programs that compile side by side.

#include "support/contract_dispatch.h"

namespace velmora::communication::contracts {
namespace {

VELMORA_EVERY_METHOD_TEST(EveryJobScopeMethodReachesItsObject, IJobScope,
                          contracts_testing::MockJobScope, VELMORA_IJOBSCOPE_METHODS)
VELMORA_EVERY_METHOD_TEST(EveryJobSessionScopeMethodReachesItsObject, IJobSessionScope,
                          contracts_testing::MockJobSessionScope, VELMORA_IJOBSESSIONSCOPE_METHODS)

}  // namespace
}  // namespace velmora::communication::contracts
