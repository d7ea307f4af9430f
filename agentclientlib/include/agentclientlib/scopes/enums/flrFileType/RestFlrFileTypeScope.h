#pragma once

#include "agentclientlib/scopes/enums/RestEnumScope.h"
#include "agentclientlib/types/RestEnums.h"

// The backup agent's text of a file type seen through file-level restore; ToStrOrDefault
// gives "Unknown" after a logged failure.
#define AGENTCLIENTLIB_FLR_FILE_TYPE_SCOPE_CALLS(CALL)                                             \
    CALL(ToStr, "/enums/flr-file-type/{}/to-str", ENUM, STRING, TRACED,                            \
         "Failed to convert EFlrFileType to string.", 37,                                          \
         "std::string agentclientlib::CRestFlrFileTypeScope::ToStr(agentclientlib::EFlrFileType)")

namespace agentclientlib {

class CRestFlrFileTypeScope : public CRestEnumScope {
    AGENTCLIENTLIB_ENUM_SCOPE_MEMBERS(CRestFlrFileTypeScope, EFlrFileType,
                                      AGENTCLIENTLIB_FLR_FILE_TYPE_SCOPE_CALLS)

public:
    // ToStr, or "Unknown" after the failure is logged.
    std::string ToStrOrDefault(EFlrFileType value);
};

}  // namespace agentclientlib
