#pragma once

#include <memory>
#include <string>
#include <vector>

#include "agentclientlib/scopes/RestScope.h"
#include "agentclientlib/types/ObjectStorageData.h"

namespace agentclientlib {

// Storage that speaks S3 at an endpoint of its own: every call carries the whole
// connection configuration (its region included) as its body. An empty bucket name is
// left out of the request.
class CRestS3CompatStorageScope : public CRestScope {
public:
    explicit CRestS3CompatStorageScope(std::shared_ptr<internal::CRestClientData> clientData);
    ~CRestS3CompatStorageScope() override;

    SObjectStorageTestResult TestConnection(const SS3CompatConnectionConfig& config, const std::string& bucketName);
    std::vector<std::string> GetFolders(const SS3CompatConnectionConfig& config, const std::string& bucketName,
                                        bool onlyWithRepositories);
    std::vector<std::string> GetBuckets(const SS3CompatConnectionConfig& config);

private:
};

}  // namespace agentclientlib
