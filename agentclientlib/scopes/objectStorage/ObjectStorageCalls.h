#pragma once

// The request shapes that the object-storage scopes share.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "http/RestApiClient.h"
#include "internal/CommonDataConv.h"
#include "internal/DataConvHelpers.h"
#include "scopes/objectStorage/ObjectStorageDataConv.h"

namespace agentclientlib::internal {

// POST of a connection test; the answer is the test's outcome, its certificate texts through the
// call's gate.
SObjectStorageTestResult CallTestConnection(const CRestApiClient& api, const CRestTarget& target, SRequestBody body);
// GET (with a body) of bucket, container or folder names; a null name reads as "".
std::vector<std::string> CallGetNames(const CRestApiClient& api, const CRestTarget& target, SRequestBody body);

// One credential record by identifier; 404 gives an empty pointer.
template <class Dto>
auto FindCredsAt(const CRestApiClient& api, const CRestTarget& target) {
    const auto dto = api.CallReadOrNotFound<dto::Object<Dto>>("GET", target);
    return CObjectStorageDataConv::FromDto(dto ? *dto : dto::Object<Dto>());
}

// Every credential record; a null element stays in place as an empty pointer.
template <class Dto>
auto FindAllCredsAt(const CRestApiClient& api, const CRestTarget& target) {
    return FromDtoList(api.CallRead<dto::Vector<dto::Object<Dto>>>("GET", target),
                       [](const dto::Object<Dto>& item) { return CObjectStorageDataConv::FromDto(item); });
}

// A record's wire form as a request body.
template <class Record>
SRequestBody RecordBody(const Record& record) {
    return SRequestBody::Json(CObjectStorageDataConv::ToDto(record));
}

}  // namespace agentclientlib::internal
