/*
 * Gives every contract listed by VELMORA_CONTRACTS its mock's out-of-line constructor and
 * destructor, and one explicit instantiation of its StrictMock to match the header's extern
 * template declarations.
 */
#include "support/contract_mocks.h"

namespace velmora::contracts_testing {

#define VELMORA_DEFINE_CONTRACT_MOCK(member, Name, METHODS) \
    Mock##Name::Mock##Name() = default;                     \
    Mock##Name::~Mock##Name() = default;
VELMORA_CONTRACTS(VELMORA_DEFINE_CONTRACT_MOCK)
#undef VELMORA_DEFINE_CONTRACT_MOCK

}  // namespace velmora::contracts_testing

#define VELMORA_INSTANTIATE_STRICT_MOCK(member, Name, METHODS) \
    template class ::testing::StrictMock<::velmora::contracts_testing::Mock##Name>;
VELMORA_CONTRACTS(VELMORA_INSTANTIATE_STRICT_MOCK)
#undef VELMORA_INSTANTIATE_STRICT_MOCK
