/*
 * Declares the scope that asks the backup agent for a GFS flag's long and short texts. Both rows
 * are TRACED, so each method only throws, and any failure leaves the row's message and fixed
 * location as trace lines.
 */
#pragma once

#include "agentclientlib/scopes/enums/RestEnumScope.h"
#include "agentclientlib/types/RestEnums.h"

// The backup agent's long and short texts of a GFS flag.
#define AGENTCLIENTLIB_GFS_FLAG_TYPE_SCOPE_CALLS(CALL)                                                  \
    CALL(ToStrLong, "/enums/gfs-flag-type/{}/to-str-long", ENUM, STRING, TRACED,                        \
         "Failed to convert EGfsFlagType to long string.", 37,                                          \
         "std::string agentclientlib::CRestGfsFlagTypeScope::ToStrLong(agentclientlib::EGfsFlagType)")  \
    CALL(ToStrShort, "/enums/gfs-flag-type/{}/to-str-short", ENUM, STRING, TRACED,                      \
         "Failed to convert EGfsFlagType to short string.", 54,                                         \
         "std::string agentclientlib::CRestGfsFlagTypeScope::ToStrShort(agentclientlib::EGfsFlagType)")

namespace agentclientlib {

class CRestGfsFlagTypeScope : public CRestEnumScope {
    // The rows expand to ToStrLong and ToStrShort, each taking EGfsFlagType and returning
    // std::string, with no twin or Try companion.
    AGENTCLIENTLIB_ENUM_SCOPE_MEMBERS(CRestGfsFlagTypeScope, EGfsFlagType,
                                      AGENTCLIENTLIB_GFS_FLAG_TYPE_SCOPE_CALLS)
};

}  // namespace agentclientlib
