/*
 * Calls for S3-compatible storage, whose request body is a whole connection config of credentials,
 * bucket info and region rather than bare credentials. Its paths are fixed, so no provider table
 * is needed, and bucketName is the only optional query key.
 */
#include "agentclientlib/scopes/objectStorage/RestS3CompatStorageScope.h"

#include "scopes/objectStorage/ObjectStorageCalls.h"

namespace agentclientlib {

using internal::CRestTarget;

CRestS3CompatStorageScope::CRestS3CompatStorageScope(std::shared_ptr<internal::CRestClientData> clientData)
    : CRestScope(std::move(clientData)) {}

CRestS3CompatStorageScope::~CRestS3CompatStorageScope() = default;

SObjectStorageTestResult CRestS3CompatStorageScope::TestConnection(const SS3CompatConnectionConfig& config,
                                                                   const std::string& bucketName) {
    // An empty bucketName is left out of the query.
    return internal::CallTestConnection(
        Api(), CRestTarget("/object-storage/s3/compat/test-connection").QueryIfNotEmpty("bucketName", bucketName),
        internal::RecordBody(config));
}

std::vector<std::string> CRestS3CompatStorageScope::GetFolders(const SS3CompatConnectionConfig& config,
                                                               const std::string& bucketName,
                                                               bool onlyWithRepositories) {
    // onlyWithRepositories is always in the query; bucketName only when it is not empty.
    return internal::CallGetNames(
        Api(),
        CRestTarget("/object-storage/s3/compat/folders")
            .QueryIfNotEmpty("bucketName", bucketName)
            .Query("onlyWithRepositories", internal::CCommonDataConv::BoolToStr(onlyWithRepositories)),
        internal::RecordBody(config));
}

std::vector<std::string> CRestS3CompatStorageScope::GetBuckets(const SS3CompatConnectionConfig& config) {
    // The plain path converts to a target with no query parameters.
    return internal::CallGetNames(Api(), "/object-storage/s3/compat/buckets", internal::RecordBody(config));
}

}  // namespace agentclientlib
