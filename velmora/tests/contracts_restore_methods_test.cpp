// Every method of the file-level restore and remaining contracts, called through the
// contract repository by its name, reads its arguments, reaches its object and answers with
// its result. The seven contracts are checked in three test files.

#include "support/contract_dispatch.h"

namespace velmora::communication::contracts {
namespace {

TEST(RestoreContractsDispatchTest, EveryFlrScopeMethodReachesItsObject){
    VELMORA_EXPECT_EVERY_METHOD_REACHED(IFlrScope, contracts_testing::MockFlrScope,
                                        VELMORA_IFLRSCOPE_METHODS)} TEST(RestoreContractsDispatchTest,
                                                                         EveryOtherScopesMethodReachesItsObject) {
    VELMORA_EXPECT_EVERY_METHOD_REACHED(IOtherScopes, contracts_testing::MockOtherScopes, VELMORA_IOTHERSCOPES_METHODS)
}

}  // namespace
}  // namespace velmora::communication::contracts
