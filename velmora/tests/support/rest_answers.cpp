/*
 * Builds each test identifier from a fixed prefix and n, and the braced text form.
 */
#include "support/rest_answers.h"

#include <fmt/format.h>

namespace velmora::testing_support {

common::Guid TestId(int n) { return *common::Guid::TryParse(fmt::format("0f8fad5b-d9cb-469f-a165-{:012x}", n)); }

std::string BracedId(int n) { return "{" + TestId(n).ToString() + "}"; }

}  // namespace velmora::testing_support
