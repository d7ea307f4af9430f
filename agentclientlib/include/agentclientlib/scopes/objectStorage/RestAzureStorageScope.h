#pragma once

#include <memory>
#include <string>
#include <vector>

#include "agentclientlib/scopes/RestScope.h"
#include "agentclientlib/types/ObjectStorageData.h"

namespace agentclientlib {

namespace internal {
class CRestApiClient;
}

// Azure Blob storage credentials, containers, folders and regions. An empty region
// identifier or container name is left out of the request.
class CRestAzureStorageScope : public CRestScope {
public:
    explicit CRestAzureStorageScope(std::shared_ptr<internal::CRestClientData> clientData);
    ~CRestAzureStorageScope() override;

    std::shared_ptr<SAzureStorageCreds> CreateCreds(const SAzureStorageCreds& creds);
    std::shared_ptr<SAzureStorageCreds> UpdateCreds(const SAzureStorageCreds& creds);
    // Empty when the backup agent does not know the identifier.
    std::shared_ptr<SAzureStorageCreds> FindCreds(const CUuid& credsId);
    // Never empty: an unknown identifier fails.
    std::shared_ptr<SAzureStorageCreds> GetCreds(const CUuid& credsId);
    SObjectStorageTestResult TestConnection(const SAzureStorageCreds& creds, const std::string& regionId,
                                            const std::string& containerName);
    std::vector<std::string> GetFolders(const SAzureStorageCreds& creds, const std::string& regionId,
                                        const std::string& containerName, bool onlyWithRepositories);
    std::vector<std::shared_ptr<SAzureStorageCreds>> FindAllCreds();
    // Every entry of the answer, in the answer's order among keys that differ only in case.
    AzureRegionMap GetAzureRegions();
    std::vector<std::string> GetContainers(const SAzureStorageCreds& creds, const std::string& regionId);

private:
    std::shared_ptr<internal::CRestApiClient> m_api;
};

}  // namespace agentclientlib
