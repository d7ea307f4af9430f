#pragma once

// The backup agent's names of the members of every public enum, for error texts: a refused
// value is reported by its name (`ExternalRepository`, `_number`) where it has one.

#include <cstdint>
#include <string_view>

#include "agentclientlib/detail/EnumTable.h"
#include "agentclientlib/types/NimbrelData.h"
#include "agentclientlib/types/OwnershipEnums.h"
#include "agentclientlib/types/PointData.h"
#include "agentclientlib/types/RestEnums.h"

namespace agentclientlib {

// EnumeratorName: the name of the first member of the backup agent's enum with this number
// (`_number` too, though the public enum does not declare it; "Unknown" where the public enum
// calls the member so); empty when no member has it.
// UnsupportedEnumNoun: what the enum's converter calls it in "Unsupported <noun>: [<n>].".
#define AGENTCLIENTLIB_DECLARE_ENUM_NAMES_(Name, Stem, ...)        \
    std::string_view EnumeratorName(E##Stem, std::int64_t number); \
    std::string_view UnsupportedEnumNoun(E##Stem);
AGENTCLIENTLIB_ENUM_ROWS(AGENTCLIENTLIB_DECLARE_ENUM_NAMES_)
#undef AGENTCLIENTLIB_DECLARE_ENUM_NAMES_

}  // namespace agentclientlib
