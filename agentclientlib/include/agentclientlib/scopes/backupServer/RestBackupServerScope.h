#pragma once

#include <memory>
#include <string>
#include <vector>

#include "agentclientlib/scopes/RestScope.h"
#include "agentclientlib/types/BackupRepositoryData.h"
#include "agentclientlib/types/BackupServerData.h"
#include "agentclientlib/types/Uuid.h"

namespace agentclientlib {

// The backup servers the agent works with. Only status 200 succeeds; the Find methods
// give an empty result on 404, their Get twins throw std::runtime_error instead.
class CRestBackupServerScope : public CRestScope {
public:
    using Ptr = std::shared_ptr<SBackupServerData>;

    explicit CRestBackupServerScope(const std::shared_ptr<internal::CRestClientData>& clientData);
    ~CRestBackupServerScope() override;

    Ptr Create(const Ptr& server);
    Ptr Update(const Ptr& server);
    void Delete(const CUuid& id);
    // False (the failure logged) instead of any std::exception.
    bool TryDelete(const CUuid& id);

    Ptr Find(const CUuid& id);
    Ptr Get(const CUuid& id);
    Ptr FindForBackupJobs();
    Ptr GetForBackupJobs();
    Ptr FindOfOwner();
    Ptr GetOfOwner();
    Ptr FindByFQDN(const std::string& fqdn);
    Ptr GetByFQDN(const std::string& fqdn);
    // An element of the list may be empty (a null in the answer).
    std::vector<Ptr> FindAll();
    std::shared_ptr<CUuid> FindIdByName(const std::string& name);
    CUuid GetIdByName(const std::string& name);

    // The server's repositories, as the agent lists them after the resynchronisation.
    std::vector<std::shared_ptr<SBackupRepositoryData>> Resync(const CUuid& id);
    std::string GetFQDN(const CUuid& id);
    // A refused test is a result, not an exception.
    STestConnectResult TestConnect(const Ptr& server);

private:
};

}  // namespace agentclientlib
