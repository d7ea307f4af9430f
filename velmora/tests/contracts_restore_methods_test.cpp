// Every method of the file-level restore and remaining contracts, called through the
// contract repository by its name, reads its arguments, reaches its object and answers with
// its result. The seven contracts are checked in three test programs that compile side by
// side.

#include "support/contract_dispatch.h"

namespace velmora::communication::contracts {
namespace {

VELMORA_EVERY_METHOD_TEST(EveryFlrScopeMethodReachesItsObject, IFlrScope,
                          contracts_testing::MockFlrScope, VELMORA_IFLRSCOPE_METHODS)
VELMORA_EVERY_METHOD_TEST(EveryOtherScopesMethodReachesItsObject, IOtherScopes,
                          contracts_testing::MockOtherScopes, VELMORA_IOTHERSCOPES_METHODS)

}  // namespace
}  // namespace velmora::communication::contracts
