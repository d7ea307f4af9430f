#include "agentclientlib/scopes/enums/flrFileType/RestFlrFileTypeScope.h"

#include "agentclientlib/scopes/enums/flrFileType/internal/FlrFileTypeDataConv.h"
#include "scopes/enums/internal/EnumScopeEngine.h"

namespace agentclientlib {

AGENTCLIENTLIB_DEFINE_ENUM_SCOPE(CRestFlrFileTypeScope, internal::CFlrFileTypeDataConv,
                                 AGENTCLIENTLIB_FLR_FILE_TYPE_SCOPE_CALLS)

std::string CRestFlrFileTypeScope::ToStrOrDefault(EFlrFileType value) {
    try {
        return ToStr(value);
    } catch (const std::exception& e) {
        GetLogger().LogErrorWithException("Failed to convert EFlrFileType to string, will returned default value.", e);
        return "Unknown";
    }
}

}  // namespace agentclientlib
