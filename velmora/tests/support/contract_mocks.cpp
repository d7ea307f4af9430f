#include "support/contract_mocks.h"

namespace velmora::contracts_testing {

#define VELMORA_DEFINE_CONTRACT_MOCK(Mock, Interface, METHODS) \
  Mock::Mock() = default;                                      \
  Mock::~Mock() = default;
VELMORA_CONTRACT_MOCKS(VELMORA_DEFINE_CONTRACT_MOCK)
#undef VELMORA_DEFINE_CONTRACT_MOCK

}  // namespace velmora::contracts_testing

#define VELMORA_INSTANTIATE_STRICT_MOCK(Mock, Interface, METHODS) \
  template class ::testing::StrictMock<::velmora::contracts_testing::Mock>;
VELMORA_CONTRACT_MOCKS(VELMORA_INSTANTIATE_STRICT_MOCK)
#undef VELMORA_INSTANTIATE_STRICT_MOCK
