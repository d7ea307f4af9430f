#pragma once

#include <memory>
#include <vector>

#include "agentclientlib/scopes/RestScope.h"
#include "agentclientlib/types/ObjectStorageData.h"

namespace agentclientlib {

class CRestAmazonS3StorageScope;
class CRestAzureStorageScope;

// Stored object-storage credentials of every kind, by their short identity; owner of the
// Amazon S3 scope (which owns the S3-compatible one) and of the Azure scope.
class CRestObjectStorageScope : public CRestScope {
public:
    explicit CRestObjectStorageScope(std::shared_ptr<internal::CRestClientData> clientData);
    ~CRestObjectStorageScope() override;

    // Empty when the backup agent does not know the identifier.
    std::shared_ptr<SObjectStorageCredsShort> FindCreds(const CUuid& credsId);
    // Never empty: an unknown identifier fails.
    std::shared_ptr<SObjectStorageCredsShort> GetCreds(const CUuid& credsId);
    std::vector<std::shared_ptr<SObjectStorageCredsShort>> FindAllCreds();

    std::shared_ptr<CRestAmazonS3StorageScope> GetAmazonS3StorageScope() const { return m_amazonS3Scope; }
    std::shared_ptr<CRestAzureStorageScope> GetAzureStorageScope() const { return m_azureScope; }

private:
    std::shared_ptr<CRestAmazonS3StorageScope> m_amazonS3Scope;
    std::shared_ptr<CRestAzureStorageScope> m_azureScope;
};

}  // namespace agentclientlib
