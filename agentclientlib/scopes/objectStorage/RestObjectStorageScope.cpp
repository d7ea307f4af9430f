/*
 * Provider-neutral credential lookups, plus the Amazon S3 and Azure sub-scopes built on the same
 * client data. Find gives an empty pointer on 404, Get passes Find's result to FoundOrThrow with a
 * not-found message, and FindAll lists every record in short form.
 */
#include "agentclientlib/scopes/objectStorage/RestObjectStorageScope.h"

#include "agentclientlib/scopes/objectStorage/RestAmazonS3StorageScope.h"
#include "agentclientlib/scopes/objectStorage/RestAzureStorageScope.h"
#include "scopes/objectStorage/ObjectStorageCalls.h"

namespace agentclientlib {

using internal::CRestTarget;
namespace dto = internal::dto;

// The base is built before the members and takes the client data by move, so the sub-scopes read
// it back through GetClientData.
CRestObjectStorageScope::CRestObjectStorageScope(std::shared_ptr<internal::CRestClientData> clientData)
    : CRestScope(std::move(clientData)),
      m_amazonS3Scope(std::make_shared<CRestAmazonS3StorageScope>(GetClientData())),
      m_azureScope(std::make_shared<CRestAzureStorageScope>(GetClientData())) {}

CRestObjectStorageScope::~CRestObjectStorageScope() = default;

std::shared_ptr<SObjectStorageCredsShort> CRestObjectStorageScope::FindCreds(const CUuid& credsId) {
    return internal::FindCredsAt<dto::CObjectStorageCredsShortDto>(
        Api(), CRestTarget("/object-storage/creds/{}").IdNoBraces(credsId));
}

std::shared_ptr<SObjectStorageCredsShort> CRestObjectStorageScope::GetCreds(const CUuid& credsId) {
    return internal::FoundOrThrow(FindCreds(credsId), "Failed to get object storage credentials #[", credsId,
                                  "] short info");
}

std::vector<std::shared_ptr<SObjectStorageCredsShort>> CRestObjectStorageScope::FindAllCreds() {
    return internal::FindAllCredsAt<dto::CObjectStorageCredsShortDto>(Api(), "/object-storage/creds");
}

}  // namespace agentclientlib
