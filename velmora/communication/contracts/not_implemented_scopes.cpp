/*
 * Throws the std::runtime_error that each scaffolding scope method raises instead of returning.
 */
#include "communication/contracts/not_implemented_scopes.h"

#include <stdexcept>

namespace velmora::communication::contracts::scaffolding {

void ThrowNotImplemented() { throw std::runtime_error("Not implemented yet"); }

}  // namespace velmora::communication::contracts::scaffolding
