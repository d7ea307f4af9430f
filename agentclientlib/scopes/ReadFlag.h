#pragma once

#include "http/RestApiClient.h"
#include "internal/CommonDataConv.h"

namespace agentclientlib::internal {

// GET of an endpoint that answers {"value":b}; a missing or null value reads false.
inline bool ReadFlag(const CRestApiClient& api, const CRestTarget& target) {
    return CCommonDataConv::FromDto(api.CallRead<dto::Object<dto::CBooleanDto>>("GET", target));
}

}  // namespace agentclientlib::internal
