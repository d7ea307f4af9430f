#include "agentclientlib/scopes/objectStorage/RestAzureStorageScope.h"

#include "scopes/objectStorage/internal/ObjectStorageCalls.h"

namespace agentclientlib {

namespace dto = internal::dto;

namespace {

struct SAzureProvider {
    using Record = SAzureStorageCreds;
    using Dto = dto::CAzureStorageCredsDto;
    static constexpr char kCreds[] = "/object-storage/azure/creds";
    static constexpr char kCredsById[] = "/object-storage/azure/creds/{}";
    static constexpr char kTestConnection[] = "/object-storage/azure/test-connection";
    static constexpr char kContainers[] = "/object-storage/azure/containers";
    static constexpr char kFolders[] = "/object-storage/azure/folders";
    static constexpr char kContainerKey[] = "containerName";
    static constexpr char kNotFound[] = "Failed to get Azure storage credentials #[";
};

using Calls = internal::SProviderCredsCalls<SAzureProvider>;

}  // namespace

CRestAzureStorageScope::CRestAzureStorageScope(std::shared_ptr<internal::CRestClientData> clientData)
    : CRestScope(std::move(clientData)), m_api(std::make_shared<internal::CRestApiClient>(GetClientData())) {}

CRestAzureStorageScope::~CRestAzureStorageScope() = default;

std::shared_ptr<SAzureStorageCreds> CRestAzureStorageScope::CreateCreds(const SAzureStorageCreds& creds) {
    return Calls::WriteCreds(*m_api, "POST", creds);
}

std::shared_ptr<SAzureStorageCreds> CRestAzureStorageScope::UpdateCreds(const SAzureStorageCreds& creds) {
    return Calls::WriteCreds(*m_api, "PUT", creds);
}

std::shared_ptr<SAzureStorageCreds> CRestAzureStorageScope::FindCreds(const CUuid& credsId) {
    return Calls::FindCreds(*m_api, credsId);
}

std::shared_ptr<SAzureStorageCreds> CRestAzureStorageScope::GetCreds(const CUuid& credsId) {
    return Calls::GetCreds(*m_api, credsId);
}

SObjectStorageTestResult CRestAzureStorageScope::TestConnection(const SAzureStorageCreds& creds,
                                                                const std::string& regionId,
                                                                const std::string& containerName) {
    return Calls::TestConnection(*m_api, creds, regionId, containerName);
}

std::vector<std::string> CRestAzureStorageScope::GetFolders(const SAzureStorageCreds& creds,
                                                            const std::string& regionId,
                                                            const std::string& containerName,
                                                            bool onlyWithRepositories) {
    return Calls::GetFolders(*m_api, creds, regionId, containerName, onlyWithRepositories);
}

std::vector<std::shared_ptr<SAzureStorageCreds>> CRestAzureStorageScope::FindAllCreds() {
    return Calls::FindAllCreds(*m_api);
}

AzureRegionMap CRestAzureStorageScope::GetAzureRegions() {
    const auto members = m_api->CallRead<dto::OrderedFields<dto::Object<dto::CObjectStorageRegionInfoDto>>>(
        "GET", "/object-storage/regions/azure");
    AzureRegionMap regions;
    // A multimap inserts after the keys that compare equal: the answer's order stays.
    for (const auto& [key, region] : *members) regions.emplace(key, internal::CObjectStorageDataConv::FromDto(region));
    return regions;
}

std::vector<std::string> CRestAzureStorageScope::GetContainers(const SAzureStorageCreds& creds,
                                                               const std::string& regionId) {
    return Calls::GetContainers(*m_api, creds, regionId);
}

}  // namespace agentclientlib
