/*
 * Azure scope. Container names go through the shared provider base's GetContainerNames, and
 * regions come from one GET whose answer is a keyed set of region entries, each turned into a
 * library record.
 */
#include "agentclientlib/scopes/objectStorage/RestAzureStorageScope.h"

#include "scopes/objectStorage/ObjectStorageCalls.h"

namespace agentclientlib {

namespace dto = internal::dto;

CRestAzureStorageScope::CRestAzureStorageScope(std::shared_ptr<internal::CRestClientData> clientData)
    : CRestProviderStorageScope(std::move(clientData)) {}

CRestAzureStorageScope::~CRestAzureStorageScope() = default;

std::vector<std::string> CRestAzureStorageScope::GetContainers(const SAzureStorageCreds& creds,
                                                               const std::string& regionId) {
    return GetContainerNames(creds, regionId);
}

AzureRegionMap CRestAzureStorageScope::GetAzureRegions() {
    // A null region entry becomes an empty pointer, so values in the map may be empty.
    const auto members = Api().CallRead<dto::OrderedFields<dto::Object<dto::CObjectStorageRegionInfoDto>>>(
        "GET", "/object-storage/regions/azure");
    AzureRegionMap regions;
    // A multimap inserts after the keys that compare equal: the answer's order stays.
    for (const auto& [key, region] : *members) regions.emplace(key, internal::CObjectStorageDataConv::FromDto(region));
    return regions;
}

}  // namespace agentclientlib
