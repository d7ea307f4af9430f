#pragma once

#include "agentclientlib/scopes/enums/RestEnumScope.h"
#include "agentclientlib/types/RestEnums.h"

// Network share types: the supported ones (as values, in the answer's order, and as texts),
// whether one is supported or needs credentials, its texts, and the type a text names.
// The two lists live under the plural "network-share-types".
#define AGENTCLIENTLIB_NETWORK_SHARE_TYPE_SCOPE_CALLS(CALL)                                                  \
    CALL(GetSupported, "/enums/network-share-types/supported", NONE, ENUMS, NO_TWIN)                         \
    CALL(GetSupportedStr, "/enums/network-share-types/supported-str", NONE, STRINGS, NO_TWIN)                \
    CALL(CheckSupported, "/enums/network-share-type/{}/check-supported", ENUM, NONE, NO_TWIN)                \
    CALL(IsSupported, "/enums/network-share-type/{}/is-supported", ENUM, BOOL, NO_TWIN)                      \
    CALL(IsSupportedStr, "/enums/network-share-type/{}/is-supported-str", TEXT, BOOL, NO_TWIN)               \
    CALL(IsRequiresCredentials, "/enums/network-share-type/{}/is-requires-credentials", ENUM, BOOL, NO_TWIN) \
    CALL(ToStr, "/enums/network-share-type/{}/to-str", ENUM, STRING, TWIN)                                   \
    CALL(FromStr, "/enums/network-share-type/{}/from-str", TEXT, ENUM, TWIN)                                 \
    CALL(GetFriendlyName, "/enums/network-share-type/{}/friendly-name", ENUM, STRING, NO_TWIN)

namespace agentclientlib {

class CRestNetworkShareTypeScope : public CRestEnumScope {
    AGENTCLIENTLIB_ENUM_SCOPE_MEMBERS(CRestNetworkShareTypeScope, ENetworkShareType,
                                      AGENTCLIENTLIB_NETWORK_SHARE_TYPE_SCOPE_CALLS)
};

}  // namespace agentclientlib
