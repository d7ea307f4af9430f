#pragma once

#include <memory>
#include <string>
#include <vector>

#include "agentclientlib/types/NimbrelData.h"
#include "agentclientlib/types/RestEnums.h"
#include "agentclientlib/types/Uuid.h"

namespace agentclientlib {

// The units of a configuration export that are filled in before an import. An optional
// text is an empty pointer when absent (null on the wire); required texts are plain.

struct SConfigUnitBase {
    std::string name;
};

struct SConfigUnitCredentials {
    std::shared_ptr<std::string> login;
    std::shared_ptr<std::string> domain;
    std::shared_ptr<std::string> password;
};

struct SCredentialsConfigUnit {
    SConfigUnitBase base;
    SConfigUnitCredentials creds;
};

struct SConfigUnitCertificate {
    std::shared_ptr<SCloudCertificateInfoData> info;  // empty: no information
    bool isAccepted = false;
};

struct SSmbNetworkShareUnit {
    SCredentialsConfigUnit base;
    std::string address;
};

struct SBackupServerUnit {
    SCredentialsConfigUnit base;
    std::string fqdn;
};

struct SCloudConfigUnit {
    SCredentialsConfigUnit base;
    std::shared_ptr<SConfigUnitCertificate> cert;
    std::shared_ptr<std::string> error;
};

struct SObjectStorageCredsConfigUnit {
    SCredentialsConfigUnit base;
    CUuid credsId;
    EObjectStorageType objectStorageType = EObjectStorageType::Unknown;
};

struct SObjectStorageRepoConfigUnit {
    SConfigUnitBase base;
    std::shared_ptr<SConfigUnitCertificate> cert;
    std::string endpoint;
};

struct SJobConfigUnit {
    SConfigUnitBase base;
    std::string hint;
    std::shared_ptr<std::string> password;
};

struct SAapConfigUnit {
    SCredentialsConfigUnit base;
    std::string jobName;
    std::string aapType;  // free text, as the backup agent names it
};

struct SConfigUnitsToFill {
    std::vector<SSmbNetworkShareUnit> smbNetworkShareUnits;
    std::vector<SBackupServerUnit> backupServerUnits;
    std::vector<SCloudConfigUnit> nimbrelUnits;
    std::vector<SObjectStorageCredsConfigUnit> objectStorageProviderCredsUnits;
    std::vector<SObjectStorageRepoConfigUnit> objectStorageRepoUnits;
    std::vector<SJobConfigUnit> jobUnits;
    std::vector<SAapConfigUnit> aapUnits;
};

}  // namespace agentclientlib
