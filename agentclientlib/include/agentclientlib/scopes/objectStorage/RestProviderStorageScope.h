#pragma once

#include <memory>
#include <string>
#include <vector>

#include "agentclientlib/scopes/RestScope.h"
#include "agentclientlib/types/ObjectStorageData.h"

namespace agentclientlib {

// The credential, connection-test and folder calls that the Amazon S3 and the Azure
// scopes share, each on its provider's own paths. `Creds` is SAmazonS3StorageCreds or
// SAzureStorageCreds; the container is an S3 bucket or an Azure container. An empty
// region identifier or container name is left out of the request.
template <class Creds>
class CRestProviderStorageScope : public CRestScope {
public:
    ~CRestProviderStorageScope() override;

    // The credentials as the backup agent keeps them.
    std::shared_ptr<Creds> CreateCreds(const Creds& creds);
    std::shared_ptr<Creds> UpdateCreds(const Creds& creds);
    // Empty when the backup agent does not know the identifier.
    std::shared_ptr<Creds> FindCreds(const CUuid& credsId);
    // Never empty: an unknown identifier fails.
    std::shared_ptr<Creds> GetCreds(const CUuid& credsId);
    std::vector<std::shared_ptr<Creds>> FindAllCreds();
    SObjectStorageTestResult TestConnection(const Creds& creds, const std::string& regionId,
                                            const std::string& containerName);
    std::vector<std::string> GetFolders(const Creds& creds, const std::string& regionId,
                                        const std::string& containerName, bool onlyWithRepositories);

protected:
    explicit CRestProviderStorageScope(std::shared_ptr<internal::CRestClientData> clientData);

    // The names of the buckets or containers that the credentials reach.
    std::vector<std::string> GetContainerNames(const Creds& creds, const std::string& regionId);

private:
    // POST creates, PUT changes.
    std::shared_ptr<Creds> WriteCreds(const char* method, const Creds& creds);
};

}  // namespace agentclientlib
