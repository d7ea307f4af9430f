#pragma once

#include <memory>
#include <string>
#include <vector>

#include "agentclientlib/scopes/objectStorage/RestProviderStorageScope.h"

namespace agentclientlib {

class CRestS3CompatStorageScope;

// Amazon S3 credentials, buckets and folders (CRestProviderStorageScope, whose container
// name is the bucket name), the regions of Amazon S3 and of Google; owner of the
// S3-compatible scope.
class CRestAmazonS3StorageScope : public CRestProviderStorageScope<SAmazonS3StorageCreds> {
public:
    explicit CRestAmazonS3StorageScope(std::shared_ptr<internal::CRestClientData> clientData);
    ~CRestAmazonS3StorageScope() override;

    std::vector<std::string> GetBuckets(const SAmazonS3StorageCreds& creds, const std::string& regionId);
    // Keys that differ only in letter case keep one entry: the first in the answer.
    AmazonS3RegionMap GetAmazonS3Regions();
    ObjectStorageRegionList GetGoogleRegions();

    std::shared_ptr<CRestS3CompatStorageScope> GetS3CompatStorageScope() const { return m_s3CompatScope; }

private:
    std::shared_ptr<CRestS3CompatStorageScope> m_s3CompatScope;
};

}  // namespace agentclientlib
