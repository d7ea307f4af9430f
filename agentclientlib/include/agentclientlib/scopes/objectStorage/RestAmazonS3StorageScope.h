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

class CRestS3CompatStorageScope;

// Amazon S3 credentials, buckets, folders and regions (also Google's); owner of the
// S3-compatible scope. An empty region identifier or bucket name is left out of the
// request.
class CRestAmazonS3StorageScope : public CRestScope {
public:
    explicit CRestAmazonS3StorageScope(std::shared_ptr<internal::CRestClientData> clientData);
    ~CRestAmazonS3StorageScope() override;

    std::shared_ptr<SAmazonS3StorageCreds> CreateCreds(const SAmazonS3StorageCreds& creds);
    std::shared_ptr<SAmazonS3StorageCreds> UpdateCreds(const SAmazonS3StorageCreds& creds);
    // Empty when the backup agent does not know the identifier.
    std::shared_ptr<SAmazonS3StorageCreds> FindCreds(const CUuid& credsId);
    // Never empty: an unknown identifier fails.
    std::shared_ptr<SAmazonS3StorageCreds> GetCreds(const CUuid& credsId);
    SObjectStorageTestResult TestConnection(const SAmazonS3StorageCreds& creds, const std::string& regionId,
                                            const std::string& bucketName);
    std::vector<std::string> GetFolders(const SAmazonS3StorageCreds& creds, const std::string& regionId,
                                        const std::string& bucketName, bool onlyWithRepositories);
    std::vector<std::shared_ptr<SAmazonS3StorageCreds>> FindAllCreds();
    // Keys that differ only in letter case keep one entry: the first in the answer.
    AmazonS3RegionMap GetAmazonS3Regions();
    ObjectStorageRegionList GetGoogleRegions();
    std::vector<std::string> GetBuckets(const SAmazonS3StorageCreds& creds, const std::string& regionId);

    std::shared_ptr<CRestS3CompatStorageScope> GetS3CompatStorageScope() const { return m_s3CompatScope; }

private:
    std::shared_ptr<internal::CRestApiClient> m_api;
    std::shared_ptr<CRestS3CompatStorageScope> m_s3CompatScope;
};

}  // namespace agentclientlib
