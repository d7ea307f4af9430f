#pragma once

// The request shapes that the object-storage scopes share. The Amazon S3 and Azure
// scopes are the same calls on their own paths: SProviderCredsCalls holds them once,
// and each scope names its paths in a provider description.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "agentclientlib/internal/CommonDataConv.h"
#include "agentclientlib/internal/DtoListConv.h"
#include "agentclientlib/scopes/objectStorage/internal/ObjectStorageDataConv.h"
#include "http/RestApiClient.h"

namespace agentclientlib::internal {

// POST of a connection test; the answer is the test's outcome.
SObjectStorageTestResult CallTestConnection(const CRestApiClient& api, const CRestTarget& target, SRequestBody body);
// GET (with a body) of bucket, container or folder names; a null name reads as "".
std::vector<std::string> CallGetNames(const CRestApiClient& api, const CRestTarget& target, SRequestBody body);
// The failure of a Get operation whose Find found nothing: head + "{id}" + tail.
[[noreturn]] void ThrowCredsNotFound(std::string_view head, const CUuid& id, std::string_view tail);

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

// Provider: Record, Dto, the paths kCreds, kCredsById, kTestConnection, kContainers,
// kFolders, the query key kContainerKey ("bucketName", "containerName") and the head
// of the "not found" text kNotFound.
template <class Provider>
struct SProviderCredsCalls {
    using Record = typename Provider::Record;
    using Dto = typename Provider::Dto;

    // POST creates, PUT changes; the answer is the record as the backup agent keeps it.
    static std::shared_ptr<Record> WriteCreds(const CRestApiClient& api, std::string_view method,
                                              const Record& creds) {
        return CObjectStorageDataConv::FromDto(
            api.CallRead<dto::Object<Dto>>(method, Provider::kCreds, Body(creds)));
    }

    static std::shared_ptr<Record> FindCreds(const CRestApiClient& api, const CUuid& credsId) {
        return FindCredsAt<Dto>(api, CRestTarget(Provider::kCredsById).IdNoBraces(credsId));
    }

    static std::shared_ptr<Record> GetCreds(const CRestApiClient& api, const CUuid& credsId) {
        auto creds = FindCreds(api, credsId);
        if (!creds) ThrowCredsNotFound(Provider::kNotFound, credsId, "] info");
        return creds;
    }

    static std::vector<std::shared_ptr<Record>> FindAllCreds(const CRestApiClient& api) {
        return FindAllCredsAt<Dto>(api, Provider::kCreds);
    }

    static SObjectStorageTestResult TestConnection(const CRestApiClient& api, const Record& creds,
                                                   const std::string& regionId, const std::string& container) {
        auto target = CRestTarget(Provider::kTestConnection)
                          .QueryIfNotEmpty("regionId", regionId)
                          .QueryIfNotEmpty(Provider::kContainerKey, container);
        return CallTestConnection(api, target, Body(creds));
    }

    static std::vector<std::string> GetContainers(const CRestApiClient& api, const Record& creds,
                                                  const std::string& regionId) {
        auto target = CRestTarget(Provider::kContainers).QueryIfNotEmpty("regionId", regionId);
        return CallGetNames(api, target, Body(creds));
    }

    static std::vector<std::string> GetFolders(const CRestApiClient& api, const Record& creds,
                                               const std::string& regionId, const std::string& container,
                                               bool onlyWithRepositories) {
        auto target = CRestTarget(Provider::kFolders)
                          .QueryIfNotEmpty("regionId", regionId)
                          .QueryIfNotEmpty(Provider::kContainerKey, container)
                          .Query("onlyWithRepositories", CCommonDataConv::BoolToStr(onlyWithRepositories));
        return CallGetNames(api, target, Body(creds));
    }

private:
    static SRequestBody Body(const Record& creds) {
        return SRequestBody::Json(CObjectStorageDataConv::ToDto(creds));
    }
};

}  // namespace agentclientlib::internal
