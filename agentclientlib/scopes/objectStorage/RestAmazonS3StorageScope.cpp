#include "agentclientlib/scopes/objectStorage/RestAmazonS3StorageScope.h"

#include "agentclientlib/scopes/objectStorage/RestS3CompatStorageScope.h"
#include "scopes/objectStorage/internal/ObjectStorageCalls.h"

namespace agentclientlib {

namespace dto = internal::dto;

namespace {

struct SAmazonS3Provider {
    using Record = SAmazonS3StorageCreds;
    using Dto = dto::CAmazonS3StorageCredsDto;
    static constexpr char kCreds[] = "/object-storage/s3/creds";
    static constexpr char kCredsById[] = "/object-storage/s3/creds/{}";
    static constexpr char kTestConnection[] = "/object-storage/s3/test-connection";
    static constexpr char kContainers[] = "/object-storage/s3/buckets";
    static constexpr char kFolders[] = "/object-storage/s3/folders";
    static constexpr char kContainerKey[] = "bucketName";
    static constexpr char kNotFound[] = "Failed to get S3 storage credentials #[";
};

using Calls = internal::SProviderCredsCalls<SAmazonS3Provider>;
using RegionDto = dto::Object<dto::CObjectStorageRegionInfoDto>;

ObjectStorageRegionList RegionsFromDto(const dto::Vector<RegionDto>& regions) {
    return internal::FromDtoList(regions,
                                 [](const RegionDto& region) { return internal::CObjectStorageDataConv::FromDto(region); });
}

}  // namespace

CRestAmazonS3StorageScope::CRestAmazonS3StorageScope(std::shared_ptr<internal::CRestClientData> clientData)
    : CRestScope(std::move(clientData)),
      m_api(std::make_shared<internal::CRestApiClient>(GetClientData())),
      m_s3CompatScope(std::make_shared<CRestS3CompatStorageScope>(GetClientData())) {}

CRestAmazonS3StorageScope::~CRestAmazonS3StorageScope() = default;

std::shared_ptr<SAmazonS3StorageCreds> CRestAmazonS3StorageScope::CreateCreds(const SAmazonS3StorageCreds& creds) {
    return Calls::WriteCreds(*m_api, "POST", creds);
}

std::shared_ptr<SAmazonS3StorageCreds> CRestAmazonS3StorageScope::UpdateCreds(const SAmazonS3StorageCreds& creds) {
    return Calls::WriteCreds(*m_api, "PUT", creds);
}

std::shared_ptr<SAmazonS3StorageCreds> CRestAmazonS3StorageScope::FindCreds(const CUuid& credsId) {
    return Calls::FindCreds(*m_api, credsId);
}

std::shared_ptr<SAmazonS3StorageCreds> CRestAmazonS3StorageScope::GetCreds(const CUuid& credsId) {
    return Calls::GetCreds(*m_api, credsId);
}

SObjectStorageTestResult CRestAmazonS3StorageScope::TestConnection(const SAmazonS3StorageCreds& creds,
                                                                   const std::string& regionId,
                                                                   const std::string& bucketName) {
    return Calls::TestConnection(*m_api, creds, regionId, bucketName);
}

std::vector<std::string> CRestAmazonS3StorageScope::GetFolders(const SAmazonS3StorageCreds& creds,
                                                               const std::string& regionId,
                                                               const std::string& bucketName,
                                                               bool onlyWithRepositories) {
    return Calls::GetFolders(*m_api, creds, regionId, bucketName, onlyWithRepositories);
}

std::vector<std::shared_ptr<SAmazonS3StorageCreds>> CRestAmazonS3StorageScope::FindAllCreds() {
    return Calls::FindAllCreds(*m_api);
}

AmazonS3RegionMap CRestAmazonS3StorageScope::GetAmazonS3Regions() {
    const auto groups =
        m_api->CallRead<dto::OrderedFields<dto::Vector<RegionDto>>>("GET", "/object-storage/s3/aws/regions");
    AmazonS3RegionMap regions;
    // One entry per key ignoring case, as the backup agent's own map keeps them; the
    // members are read in the answer's order, so the first of equal keys is the one kept.
    for (const auto& [key, group] : *groups) regions.emplace(key, RegionsFromDto(group));
    return regions;
}

ObjectStorageRegionList CRestAmazonS3StorageScope::GetGoogleRegions() {
    return RegionsFromDto(m_api->CallRead<dto::Vector<RegionDto>>("GET", "/object-storage/s3/google/regions"));
}

std::vector<std::string> CRestAmazonS3StorageScope::GetBuckets(const SAmazonS3StorageCreds& creds,
                                                               const std::string& regionId) {
    return Calls::GetContainers(*m_api, creds, regionId);
}

}  // namespace agentclientlib
