#pragma once

#include <memory>
#include <string>
#include <vector>

#include "agentclientlib/detail/EnumTable.h"
#include "agentclientlib/types/NetworkConnectionInfo.h"
#include "agentclientlib/types/Uuid.h"

namespace agentclientlib {

// How a password travels: as plain text or as its SHA-256 digest.
AGENTCLIENTLIB_ENUM_ROW_CloudPasswordType(AGENTCLIENTLIB_PUBLIC_ENUM)
    // Whether the backup agent took a registration or change, or refused the portal's
    // certificate.
    AGENTCLIENTLIB_ENUM_ROW_NimbrelEditResultType(AGENTCLIENTLIB_PUBLIC_ENUM)

        struct SCloudPasswordData {
    using Ptr = std::shared_ptr<SCloudPasswordData>;
    ECloudPasswordType type = ECloudPasswordType::Plain;
    std::string password;
};

// A certificate, or what is wrong with it; empty texts where the agent gave none.
struct SCloudCertificateInfoData {
    using Ptr = std::shared_ptr<SCloudCertificateInfoData>;
    std::string error;
    std::string issuerName;
    std::string subjectName;
    std::string version;
    std::string fingerprint;
};

// A service provider's backup server that the agent keeps backups on.
struct SNimbrelData {
    using Ptr = std::shared_ptr<SNimbrelData>;
    CUuid id;  // nil for a new target
    std::string name;
    std::string login;
    std::shared_ptr<SCloudPasswordData> passwordData;  // empty: none given
    std::string fingerprint;                           // of the portal certificate the user trusts
    SNetworkConnectionInfo mainEndpoint;
    std::vector<std::shared_ptr<SNetworkConnectionInfo>> gatesEndpoints;  // an element may be empty
};

// The answer to registering or changing a target.
struct SNimbrelEditResultData {
    ENimbrelEditResultType type = ENimbrelEditResultType::Ok;
    std::shared_ptr<SNimbrelData> cloudProvider;           // empty when the answer carries none
    std::shared_ptr<SCloudCertificateInfoData> certError;  // empty when the answer carries none
};

// A repository that the agent did not delete with its target.
struct SNimbrelRepoDeleteErrorData {
    CUuid repoId;
    std::string errMessage;
};

}  // namespace agentclientlib
