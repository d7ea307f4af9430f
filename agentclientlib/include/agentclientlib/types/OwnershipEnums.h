#pragma once

#include <cstdint>

namespace agentclientlib {

enum class EOwnershipType : std::int32_t {
    NoOwner = 0,
    HASKOR = 1,
    TOLVEX = 2,
    _number = 3,
};

enum class EOwnershipMode : std::int32_t {
    NotSet = 0,
    HASKOR_Job = 100,
    HASKOR_Policy = 101,
    HASKOR_CatchAll = 102,
    TOLVEX_ReadOnly = 200,
    _number = 5,  // the count of members, not the largest value plus one
};

}  // namespace agentclientlib
