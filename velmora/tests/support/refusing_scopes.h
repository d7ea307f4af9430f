#pragma once

// Scope objects for the seven contracts whose every method refuses the call once its
// arguments are read (std::runtime_error "refused"). For programs that exercise the
// contracts' decoding or the framework around them (fuzz targets, benchmarks): a subclass
// overrides the one method it serves.

#include <memory>
#include <stdexcept>

#include "communication/contracts/contract_scopes.h"

namespace velmora::contracts_testing {

#define VELMORA_REFUSED_METHOD(name, result, arguments) \
    result name arguments override { throw std::runtime_error("refused"); }

#define VELMORA_REFUSING_SCOPE(member, Name, METHODS)           \
    struct Refusing##Name : communication::contracts::I##Name { \
        METHODS(VELMORA_REFUSED_METHOD)                         \
    };
VELMORA_CONTRACTS(VELMORA_REFUSING_SCOPE)
#undef VELMORA_REFUSING_SCOPE
#undef VELMORA_REFUSED_METHOD

inline communication::contracts::ContractScopes MakeRefusingScopes() {
    communication::contracts::ContractScopes scopes;
#define VELMORA_REFUSING_SCOPE_MEMBER(member, Name, METHODS) scopes.member = std::make_shared<Refusing##Name>();
    VELMORA_CONTRACTS(VELMORA_REFUSING_SCOPE_MEMBER)
#undef VELMORA_REFUSING_SCOPE_MEMBER
    return scopes;
}

}  // namespace velmora::contracts_testing
