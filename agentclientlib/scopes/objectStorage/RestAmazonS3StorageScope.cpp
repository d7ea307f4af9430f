#include "agentclientlib/scopes/objectStorage/RestAmazonS3StorageScope.h"

#include "agentclientlib/scopes/objectStorage/RestS3CompatStorageScope.h"
#include "scopes/objectStorage/ObjectStorageCalls.h"

namespace agentclientlib {

namespace dto = internal::dto;

namespace {

using RegionDto = dto::Object<dto::CObjectStorageRegionInfoDto>;

ObjectStorageRegionList RegionsFromDto(const dto::Vector<RegionDto>& regions) {
    return internal::FromDtoList(
        regions, [](const RegionDto& region) { return internal::CObjectStorageDataConv::FromDto(region); });
}

}  // namespace

CRestAmazonS3StorageScope::CRestAmazonS3StorageScope(std::shared_ptr<internal::CRestClientData> clientData)
    : CRestProviderStorageScope(std::move(clientData)),
      m_s3CompatScope(std::make_shared<CRestS3CompatStorageScope>(GetClientData())) {}

CRestAmazonS3StorageScope::~CRestAmazonS3StorageScope() = default;

std::vector<std::string> CRestAmazonS3StorageScope::GetBuckets(const SAmazonS3StorageCreds& creds,
                                                               const std::string& regionId) {
    return GetContainerNames(creds, regionId);
}

AmazonS3RegionMap CRestAmazonS3StorageScope::GetAmazonS3Regions() {
    const auto groups =
        Api().CallRead<dto::OrderedFields<dto::Vector<RegionDto>>>("GET", "/object-storage/s3/aws/regions");
    AmazonS3RegionMap regions;
    // One entry per key ignoring case, as the backup agent's own map keeps them; the
    // members are read in the answer's order, so the first of equal keys is the one kept.
    for (const auto& [key, group] : *groups) regions.emplace(key, RegionsFromDto(group));
    return regions;
}

ObjectStorageRegionList CRestAmazonS3StorageScope::GetGoogleRegions() {
    return RegionsFromDto(Api().CallRead<dto::Vector<RegionDto>>("GET", "/object-storage/s3/google/regions"));
}

}  // namespace agentclientlib
