#pragma once

#include <memory>
#include <string>
#include <vector>

#include "agentclientlib/scopes/RestScope.h"
#include "agentclientlib/types/BackupRepositoryData.h"
#include "agentclientlib/types/NimbrelData.h"
#include "agentclientlib/types/Uuid.h"

namespace agentclientlib {

// The service providers' backup servers (Nimbrel targets) the agent keeps backups on.
// Only status 200 succeeds; the Find methods and TestConnection give an empty result on
// 404, the Get twins throw std::runtime_error instead.
class CRestNimbrelScope : public CRestScope {
public:
    using Ptr = std::shared_ptr<SNimbrelData>;

    explicit CRestNimbrelScope(const std::shared_ptr<internal::CRestClientData>& clientData);
    ~CRestNimbrelScope() override;

    SNimbrelEditResultData Create(const Ptr& nimbrel);
    SNimbrelEditResultData Update(const Ptr& nimbrel);
    // The repositories that were left in place, with the agent's reasons.
    std::vector<SNimbrelRepoDeleteErrorData> Delete(const CUuid& id);
    Ptr Find(const CUuid& id);
    Ptr Get(const CUuid& id);
    std::shared_ptr<CUuid> FindIdByName(const std::string& name);
    CUuid GetIdByName(const std::string& name);
    // The target the agent holds that matches the given one.
    Ptr FindSimilar(const Ptr& nimbrel);
    // An element of the list may be empty (a null in the answer).
    std::vector<Ptr> FindAll();
    std::shared_ptr<SCloudCertificateInfoData> TestConnection(const Ptr& nimbrel);
    std::vector<std::shared_ptr<SBackupRepositoryData>> Resync(const CUuid& id, bool force);

private:
};

}  // namespace agentclientlib
