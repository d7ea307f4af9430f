#include "scopes/objectStorage/ObjectStorageCalls.h"

#include <stdexcept>

#include "internal/CommonDataConv.h"

namespace agentclientlib::internal {

SObjectStorageTestResult CallTestConnection(const CRestApiClient& api, const CRestTarget& target, SRequestBody body) {
    return CObjectStorageDataConv::FromDto(
        api.CallRead<dto::Object<dto::CObjectStorageTestResultDto>>("POST", target, std::move(body)));
}

std::vector<std::string> CallGetNames(const CRestApiClient& api, const CRestTarget& target, SRequestBody body) {
    return FromDtoList(api.CallRead<dto::Vector<dto::String>>("GET", target, std::move(body)),
                       CCommonDataConv::FromDtoString);
}


}  // namespace agentclientlib::internal
