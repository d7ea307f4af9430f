#pragma once

#include <memory>
#include <string>
#include <vector>

#include "agentclientlib/scopes/RestScope.h"
#include "agentclientlib/types/PointData.h"

namespace agentclientlib {

// The restore points of backups. A Find gives an empty pointer when the backup agent
// answers 404; its Get twin throws std::runtime_error then. The lists fail on 404. An
// element of a list that is JSON null stays an empty pointer in its place.
class CRestPointScope : public CRestScope {
public:
    explicit CRestPointScope(std::shared_ptr<internal::CRestClientData> clientData);
    ~CRestPointScope() override;

    std::shared_ptr<SPointData> Find(const CUuid& id);
    std::shared_ptr<SPointData> Get(const CUuid& id);
    std::shared_ptr<SPointData> FindFromRepo(const CUuid& repoId, const CUuid& id);
    std::shared_ptr<SPointData> GetFromRepo(const CUuid& repoId, const CUuid& id);
    std::shared_ptr<SPointData> FindPrevious(const CUuid& id);
    std::shared_ptr<SPointData> GetPrevious(const CUuid& id);
    std::shared_ptr<SPointData> FindPreviousFromRepo(const CUuid& repoId, const CUuid& id);
    std::shared_ptr<SPointData> GetPreviousFromRepo(const CUuid& repoId, const CUuid& id);
    std::shared_ptr<SPointData> FindNext(const CUuid& id);
    std::shared_ptr<SPointData> GetNext(const CUuid& id);
    std::shared_ptr<SPointData> FindNextFromRepo(const CUuid& repoId, const CUuid& id);
    std::shared_ptr<SPointData> GetNextFromRepo(const CUuid& repoId, const CUuid& id);
    std::shared_ptr<SPointData> FindLastByBackupIdFromRepo(const CUuid& repoId, const CUuid& backupId);
    std::shared_ptr<SPointData> GetLastByBackupIdFromRepo(const CUuid& repoId, const CUuid& backupId);

    std::vector<std::shared_ptr<SPointData>> FindAllByBackupId(const CUuid& backupId, bool sort);
    std::vector<std::shared_ptr<SPointData>> FindAllFromRepoByBackupId(const CUuid& repoId, const CUuid& backupId,
                                                                       bool sort);
    std::vector<std::shared_ptr<SPointData>> FindAllFromBackupServerByBackupId(const CUuid& backupServerId,
                                                                               const CUuid& backupId, bool sort);
    std::vector<std::shared_ptr<SPointData>> FindAllFromNimbrelByBackupId(const CUuid& nimbrelId, const CUuid& backupId,
                                                                          bool sort);

    // Sends `body` as a JSON string; returns the identifier of the answer.
    CUuid Export(const CUuid& id, const std::string& body);

private:
};

}  // namespace agentclientlib
