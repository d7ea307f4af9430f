/*
 * Declares the secret-carrying sample builders and a few shortcuts that reach the object storage
 * and backup job subscopes from a client. The builders are defined in SecretSamples.cpp; the
 * shortcuts are inline, and each walks the client's scope chain anew on every call and returns the
 * subscope's shared pointer. A row in a scope test can pass a shortcut where it needs the scope an
 * operation lives on.
 */
#pragma once

// Records that carry a secret, for the tests of what an answer may give away: each holds the
// given text in its secret field and plain values elsewhere.

#include <memory>
#include <string>

#include "agentclientlib/RestClient.h"
#include "agentclientlib/scopes/backupJob/RestBackupJobScope.h"
#include "agentclientlib/scopes/backupJob/fileLevel/RestFileLevelBackupJobScope.h"
#include "agentclientlib/scopes/backupJob/volumeLevel/RestVolumeLevelBackupJobScope.h"
#include "agentclientlib/scopes/objectStorage/RestAmazonS3StorageScope.h"
#include "agentclientlib/scopes/objectStorage/RestAzureStorageScope.h"
#include "agentclientlib/scopes/objectStorage/RestObjectStorageScope.h"
#include "agentclientlib/scopes/objectStorage/RestS3CompatStorageScope.h"
#include "agentclientlib/types/BackupRepositoryData.h"
#include "agentclientlib/types/BackupServerData.h"
#include "agentclientlib/types/ConfigUnits.h"
#include "agentclientlib/types/NimbrelData.h"

namespace agentclientlib::testing {

// The identifier the records have, without braces.
inline constexpr const char* kSecretRecordId = "0f1e2d3c-4b5a-4978-8a9b-acbdcedf0102";

// Wraps the text in a new shared string, the form the records' secret fields take.
std::shared_ptr<std::string> Shared(const std::string& text);

std::shared_ptr<SBackupServerData> ServerWith(const std::string& password);
std::shared_ptr<SNimbrelData> ProviderWith(const std::string& password);
SBackupRepositoryData ShareWith(const std::string& password);
SAmazonS3StorageCreds S3CredsWith(const std::string& secretAccessKey);
SS3CompatConnectionConfig CompatWith(const std::string& secretAccessKey);
SAzureStorageCreds AzureCredsWith(const std::string& sharedKey);
SConfigUnitsToFill UnitsWith(const std::string& password);
std::shared_ptr<SFileLevelBackupJobData> EncryptedJobWith(const std::string& password);
std::shared_ptr<SVolumeLevelBackupJobData> DatabaseJobWith(const std::string& password);

inline std::shared_ptr<CRestAmazonS3StorageScope> S3(CRestClient& c) {
    return c.GetObjectStorageScope()->GetAmazonS3StorageScope();
}
// S3-compatible storage is reached through the Amazon S3 scope rather than straight from the
// object storage scope, so S3Compat builds on S3.
inline std::shared_ptr<CRestS3CompatStorageScope> S3Compat(CRestClient& c) { return S3(c)->GetS3CompatStorageScope(); }
inline std::shared_ptr<CRestAzureStorageScope> Azure(CRestClient& c) {
    return c.GetObjectStorageScope()->GetAzureStorageScope();
}
// Both job shortcuts go through the client's backup job scope before picking the file-level or
// volume-level subscope.
inline std::shared_ptr<CRestFileLevelBackupJobScope> FileJobs(CRestClient& c) {
    return c.GetBackupJobScope()->GetFileLevelScope();
}
inline std::shared_ptr<CRestVolumeLevelBackupJobScope> VolumeJobs(CRestClient& c) {
    return c.GetBackupJobScope()->GetVolumeLevelScope();
}

}  // namespace agentclientlib::testing
