/*
 * Defines CRestFlrFileTypeScope from its call rows, then adds ToStrOrDefault. ToStrOrDefault wraps
 * the scope's throwing ToStr: any std::exception is logged together with its message, and the
 * fixed text "Unknown" is returned in place of a result.
 */
#include "agentclientlib/scopes/enums/EnumScopes.h"

#include "scopes/enums/EnumDataConvs.h"
#include "scopes/enums/EnumScopeEngine.h"

namespace agentclientlib {

AGENTCLIENTLIB_DEFINE_ENUM_SCOPE(CRestFlrFileTypeScope, internal::CFlrFileTypeDataConv,
                                 AGENTCLIENTLIB_ENUM_SCOPE_CALLS_FlrFileType)

std::string CRestFlrFileTypeScope::ToStrOrDefault(EFlrFileType value) {
    try {
        return ToStr(value);
    } catch (const std::exception& e) {
        GetLogger().LogErrorWithException("Failed to convert EFlrFileType to string, will returned default value.", e);
        return "Unknown";
    }
}

}  // namespace agentclientlib
