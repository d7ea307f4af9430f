/*
 * Credential, connection-test and listing calls shared by the Amazon S3 and Azure scopes, written
 * once as a template over the credential type. Each method takes its paths, container query key
 * and not-found text from the SProvider specialization for that type, builds a target, and sends
 * the credentials as the request body. Create and Update share WriteCreds, Get wraps Find, and the
 * subclasses expose container listing through GetContainerNames.
 */
#include "agentclientlib/scopes/objectStorage/RestProviderStorageScope.h"

#include "scopes/objectStorage/ObjectStorageCalls.h"

namespace agentclientlib {

using internal::CObjectStorageDataConv;
using internal::CRestTarget;
namespace dto = internal::dto;

namespace {

// Only declared: a credential type without a specialization below does not compile.
template <class Creds>
struct SProvider;

template <>
struct SProvider<SAmazonS3StorageCreds> {
    using Dto = dto::CAmazonS3StorageCredsDto;
    static constexpr char kCreds[] = "/object-storage/s3/creds";
    static constexpr char kCredsById[] = "/object-storage/s3/creds/{}";
    static constexpr char kTestConnection[] = "/object-storage/s3/test-connection";
    static constexpr char kContainers[] = "/object-storage/s3/buckets";
    static constexpr char kFolders[] = "/object-storage/s3/folders";
    // Query key naming the bucket in TestConnection and GetFolders.
    static constexpr char kContainerKey[] = "bucketName";
    // GetCreds puts the identifier and "] info" after this text.
    static constexpr char kNotFound[] = "Failed to get S3 storage credentials #[";
};

template <>
struct SProvider<SAzureStorageCreds> {
    using Dto = dto::CAzureStorageCredsDto;
    static constexpr char kCreds[] = "/object-storage/azure/creds";
    static constexpr char kCredsById[] = "/object-storage/azure/creds/{}";
    static constexpr char kTestConnection[] = "/object-storage/azure/test-connection";
    static constexpr char kContainers[] = "/object-storage/azure/containers";
    static constexpr char kFolders[] = "/object-storage/azure/folders";
    static constexpr char kContainerKey[] = "containerName";
    static constexpr char kNotFound[] = "Failed to get Azure storage credentials #[";
};

}  // namespace

template <class Creds>
CRestProviderStorageScope<Creds>::CRestProviderStorageScope(std::shared_ptr<internal::CRestClientData> clientData)
    : CRestScope(std::move(clientData)) {}

template <class Creds>
CRestProviderStorageScope<Creds>::~CRestProviderStorageScope() = default;

template <class Creds>
std::shared_ptr<Creds> CRestProviderStorageScope<Creds>::CreateCreds(const Creds& creds) {
    // Create and update both go to the collection path kCreds and differ only in the HTTP method.
    return WriteCreds("POST", creds);
}

template <class Creds>
std::shared_ptr<Creds> CRestProviderStorageScope<Creds>::UpdateCreds(const Creds& creds) {
    return WriteCreds("PUT", creds);
}

template <class Creds>
std::shared_ptr<Creds> CRestProviderStorageScope<Creds>::WriteCreds(const char* method, const Creds& creds) {
    using P = SProvider<Creds>;
    // The answer is converted back; a null answer gives an empty pointer.
    return CObjectStorageDataConv::FromDto(
        Api().template CallRead<dto::Object<typename P::Dto>>(method, P::kCreds, internal::RecordBody(creds)));
}

template <class Creds>
std::shared_ptr<Creds> CRestProviderStorageScope<Creds>::FindCreds(const CUuid& credsId) {
    using P = SProvider<Creds>;
    // A 404 gives an empty pointer rather than an error; GetCreds passes the result to
    // FoundOrThrow with kNotFound.
    return internal::FindCredsAt<typename P::Dto>(Api(), CRestTarget(P::kCredsById).IdNoBraces(credsId));
}

template <class Creds>
std::shared_ptr<Creds> CRestProviderStorageScope<Creds>::GetCreds(const CUuid& credsId) {
    return internal::FoundOrThrow(FindCreds(credsId), SProvider<Creds>::kNotFound, credsId, "] info");
}

template <class Creds>
std::vector<std::shared_ptr<Creds>> CRestProviderStorageScope<Creds>::FindAllCreds() {
    using P = SProvider<Creds>;
    return internal::FindAllCredsAt<typename P::Dto>(Api(), P::kCreds);
}

template <class Creds>
SObjectStorageTestResult CRestProviderStorageScope<Creds>::TestConnection(const Creds& creds,
                                                                          const std::string& regionId,
                                                                          const std::string& containerName) {
    using P = SProvider<Creds>;
    // Empty arguments are left out of the query: with regionId "" and containerName "b1" for S3,
    // only bucketName=b1 is added.
    auto target = CRestTarget(P::kTestConnection)
                      .QueryIfNotEmpty("regionId", regionId)
                      .QueryIfNotEmpty(P::kContainerKey, containerName);
    return internal::CallTestConnection(Api(), target, internal::RecordBody(creds));
}

template <class Creds>
std::vector<std::string> CRestProviderStorageScope<Creds>::GetFolders(const Creds& creds, const std::string& regionId,
                                                                      const std::string& containerName,
                                                                      bool onlyWithRepositories) {
    using P = SProvider<Creds>;
    // As in TestConnection, an empty region or container is dropped; onlyWithRepositories is
    // always sent, as the text BoolToStr makes of it.
    auto target = CRestTarget(P::kFolders)
                      .QueryIfNotEmpty("regionId", regionId)
                      .QueryIfNotEmpty(P::kContainerKey, containerName)
                      .Query("onlyWithRepositories", internal::CCommonDataConv::BoolToStr(onlyWithRepositories));
    return internal::CallGetNames(Api(), target, internal::RecordBody(creds));
}

template <class Creds>
std::vector<std::string> CRestProviderStorageScope<Creds>::GetContainerNames(const Creds& creds,
                                                                             const std::string& regionId) {
    // Backs the subclasses' GetBuckets and GetContainers; only the region goes into the query,
    // never the container key.
    auto target = CRestTarget(SProvider<Creds>::kContainers).QueryIfNotEmpty("regionId", regionId);
    return internal::CallGetNames(Api(), target, internal::RecordBody(creds));
}

// The member definitions live only in this file, so these two instantiations are the only
// credential types that link.
template class CRestProviderStorageScope<SAmazonS3StorageCreds>;
template class CRestProviderStorageScope<SAzureStorageCreds>;

}  // namespace agentclientlib
