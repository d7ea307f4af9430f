/*
 * Builds the sample records that carry a secret: each function fills one record type with fixed
 * plain values and puts the caller's text into that type's secret fields, wrapped in a fresh
 * shared string by Shared. The records that have an identifier all get kSecretRecordId, so every
 * such record carries the same known identifier. The two job builders start from the full job
 * samples of BackupJobSamples and replace only the secret, so every other field keeps the value
 * those samples give it.
 */
#include "support/SecretSamples.h"

#include "support/BackupJobSamples.h"

namespace agentclientlib::testing {

// Each call makes a new string, so records built from the same text do not share one string
// object.
std::shared_ptr<std::string> Shared(const std::string& text) { return std::make_shared<std::string>(text); }

std::shared_ptr<SBackupServerData> ServerWith(const std::string& password) {
    auto server = std::make_shared<SBackupServerData>();
    server->id = CUuid::FromStr(kSecretRecordId);
    server->name = "Main";
    server->login = "admin";
    server->password = Shared(password);
    return server;
}

std::shared_ptr<SNimbrelData> ProviderWith(const std::string& password) {
    auto nimbrel = std::make_shared<SNimbrelData>();
    nimbrel->id = CUuid::FromStr(kSecretRecordId);
    nimbrel->name = "tenant";
    nimbrel->passwordData = std::make_shared<SCloudPasswordData>();
    nimbrel->passwordData->type = ECloudPasswordType::Plain;
    nimbrel->passwordData->password = password;
    return nimbrel;
}

SBackupRepositoryData ShareWith(const std::string& password) {
    SBackupRepositoryData data;
    data.id = CUuid::FromStr(kSecretRecordId);
    data.name = "Share";
    data.type = EBackupRepositoryType::NetworkShare;
    data.location = "//nas/share";
    data.networkShare = std::make_shared<SNetworkShareData>();
    data.networkShare->type = ENetworkShareType::Smb;
    data.networkShare->username = "svc";
    data.networkShare->password = Shared(password);
    return data;
}

SAmazonS3StorageCreds S3CredsWith(const std::string& secretAccessKey) {
    SAmazonS3StorageCreds creds;
    creds.shortData.type = EObjectStorageType::AmazonS3;
    creds.accessKeyId = "AKIA";
    creds.secretAccessKey = Shared(secretAccessKey);
    return creds;
}

SS3CompatConnectionConfig CompatWith(const std::string& secretAccessKey) {
    SS3CompatConnectionConfig config;
    config.creds = S3CredsWith(secretAccessKey);
    config.bucketInfo.apiEndpoint = "https://minio.local";
    return config;
}

SAzureStorageCreds AzureCredsWith(const std::string& sharedKey) {
    SAzureStorageCreds creds;
    creds.accountName = "acct";
    creds.sharedKey = Shared(sharedKey);
    return creds;
}

// The secret goes into two places, the job unit's password and the SMB share unit's credential
// password, while the share's login stays the fixed text "u".
SConfigUnitsToFill UnitsWith(const std::string& password) {
    SConfigUnitsToFill units;
    auto& job = units.jobUnits.emplace_back();
    job.base.name = "Job 1";
    job.password = Shared(password);
    auto& share = units.smbNetworkShareUnits.emplace_back();
    share.base.base.name = "Share";
    share.base.creds.login = Shared("u");
    share.base.creds.password = Shared(password);
    // The doubled escapes make the address two backslashes, nas, one backslash, share.
    share.address = "\\\\nas\\share";
    return units;
}

std::shared_ptr<SFileLevelBackupJobData> EncryptedJobWith(const std::string& password) {
    auto job = FullFileLevelJob();
    // Relies on FullFileLevelJob setting the encryption record, which this line dereferences.
    job->encryption->password = Shared(password);
    return job;
}

std::shared_ptr<SVolumeLevelBackupJobData> DatabaseJobWith(const std::string& password) {
    auto job = FullVolumeLevelJob();
    // Relies on FullVolumeLevelJob setting aapInfo and its mySQLInfo, both dereferenced here; only
    // the database credential password changes.
    job->aapInfo->mySQLInfo->credentials.password = Shared(password);
    return job;
}

}  // namespace agentclientlib::testing
