#pragma once

#include <memory>
#include <string>
#include <vector>

#include "agentclientlib/scopes/objectStorage/RestProviderStorageScope.h"

namespace agentclientlib {

// Azure Blob storage credentials, containers and folders (CRestProviderStorageScope) and
// the Azure regions.
class CRestAzureStorageScope : public CRestProviderStorageScope<SAzureStorageCreds> {
public:
    explicit CRestAzureStorageScope(std::shared_ptr<internal::CRestClientData> clientData);
    ~CRestAzureStorageScope() override;

    std::vector<std::string> GetContainers(const SAzureStorageCreds& creds, const std::string& regionId);
    // Every entry of the answer; entries whose keys differ only in case in the answer's order.
    AzureRegionMap GetAzureRegions();
};

}  // namespace agentclientlib
