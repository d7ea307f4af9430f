/*
 * Shared request helpers for object-storage scopes. A connection test POSTs the given body,
 * converts the outcome and passes its certificate texts through the answer's gate. A name query
 * GETs with a body and converts each returned string.
 */
#include "scopes/objectStorage/ObjectStorageCalls.h"

#include <stdexcept>

#include "internal/AnswerTexts.h"
#include "internal/CommonDataConv.h"

namespace agentclientlib::internal {

SObjectStorageTestResult CallTestConnection(const CRestApiClient& api, const CRestTarget& target, SRequestBody body) {
    const auto answer = api.CallOk("POST", target, std::move(body));
    auto result =
        CObjectStorageDataConv::FromDto(CRestApiClient::Read<dto::Object<dto::CObjectStorageTestResultDto>>(answer));
    PassTexts(api.GateOf(answer), result.certInfo);
    return result;
}

std::vector<std::string> CallGetNames(const CRestApiClient& api, const CRestTarget& target, SRequestBody body) {
    return FromDtoList(api.CallRead<dto::Vector<dto::String>>("GET", target, std::move(body)),
                       CCommonDataConv::FromDtoString);
}

}  // namespace agentclientlib::internal
