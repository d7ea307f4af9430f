#pragma once

#include <memory>
#include <string>
#include <vector>

#include "agentclientlib/scopes/RestScope.h"
#include "agentclientlib/types/OibData.h"

namespace agentclientlib {

// The objects in backups (OIBs), their names, auxiliary data and sensitive information,
// looked up on the backup agent itself or in a repository, on a backup server or at a
// Nimbrel target (the place's identifier comes first). A Find gives an empty pointer on
// 404, and the FindSensitive ones also on 403 (an encrypted OIB: one warning is logged);
// its Get twin throws std::runtime_error then. FindPrevious and FindNext send the same
// request as Find, as the backup agent's interface describes them.
class CRestOibScope : public CRestScope {
public:
    explicit CRestOibScope(std::shared_ptr<internal::CRestClientData> clientData);
    ~CRestOibScope() override;

    std::shared_ptr<SOibData> Find(const CUuid& id);
    std::shared_ptr<SOibData> Get(const CUuid& id);
    std::shared_ptr<SOibData> FindFromRepo(const CUuid& repoId, const CUuid& id);
    std::shared_ptr<SOibData> GetFromRepo(const CUuid& repoId, const CUuid& id);
    std::shared_ptr<SOibData> FindPrevious(const CUuid& id);
    std::shared_ptr<SOibData> GetPrevious(const CUuid& id);
    std::shared_ptr<SOibData> FindPreviousFromRepo(const CUuid& repoId, const CUuid& id);
    std::shared_ptr<SOibData> GetPreviousFromRepo(const CUuid& repoId, const CUuid& id);
    std::shared_ptr<SOibData> FindNext(const CUuid& id);
    std::shared_ptr<SOibData> GetNext(const CUuid& id);
    std::shared_ptr<SOibData> FindNextFromRepo(const CUuid& repoId, const CUuid& id);
    std::shared_ptr<SOibData> GetNextFromRepo(const CUuid& repoId, const CUuid& id);
    std::shared_ptr<SOibData> FindLastByPointIdFromRepo(const CUuid& repoId, const CUuid& pointId);
    std::shared_ptr<SOibData> GetLastByPointIdFromRepo(const CUuid& repoId, const CUuid& pointId);
    std::shared_ptr<SOibData> FindLastByPointIdFromBackupServer(const CUuid& backupServerId, const CUuid& pointId);
    std::shared_ptr<SOibData> GetLastByPointIdFromBackupServer(const CUuid& backupServerId, const CUuid& pointId);
    std::shared_ptr<SOibData> FindLastByPointIdFromNimbrel(const CUuid& nimbrelId, const CUuid& pointId);
    std::shared_ptr<SOibData> GetLastByPointIdFromNimbrel(const CUuid& nimbrelId, const CUuid& pointId);

    std::shared_ptr<SOibAuxData> FindAux(const CUuid& id);
    std::shared_ptr<SOibAuxData> GetAux(const CUuid& id);
    std::shared_ptr<SOibAuxData> FindAuxFromRepo(const CUuid& repoId, const CUuid& id);
    std::shared_ptr<SOibAuxData> GetAuxFromRepo(const CUuid& repoId, const CUuid& id);
    std::shared_ptr<SOibAuxData> FindAuxFromBackupServer(const CUuid& backupServerId, const CUuid& id);
    std::shared_ptr<SOibAuxData> GetAuxFromBackupServer(const CUuid& backupServerId, const CUuid& id);
    std::shared_ptr<SOibAuxData> FindAuxFromNimbrel(const CUuid& nimbrelId, const CUuid& id);
    std::shared_ptr<SOibAuxData> GetAuxFromNimbrel(const CUuid& nimbrelId, const CUuid& id);

    std::shared_ptr<SOibSensitiveInfoData> FindSensitive(const CUuid& id);
    std::shared_ptr<SOibSensitiveInfoData> GetSensitive(const CUuid& id);
    std::shared_ptr<SOibSensitiveInfoData> FindSensitiveFromRepo(const CUuid& repoId, const CUuid& id);
    std::shared_ptr<SOibSensitiveInfoData> GetSensitiveFromRepo(const CUuid& repoId, const CUuid& id);
    std::shared_ptr<SOibSensitiveInfoData> FindSensitiveFromBackupServer(const CUuid& backupServerId, const CUuid& id);
    std::shared_ptr<SOibSensitiveInfoData> GetSensitiveFromBackupServer(const CUuid& backupServerId, const CUuid& id);
    std::shared_ptr<SOibSensitiveInfoData> FindSensitiveFromNimbrel(const CUuid& nimbrelId, const CUuid& id);
    std::shared_ptr<SOibSensitiveInfoData> GetSensitiveFromNimbrel(const CUuid& nimbrelId, const CUuid& id);

    // In answer order; a JSON null element stays an empty pointer. 404 is an error.
    std::vector<std::shared_ptr<SOibData>> FindAllFromRepoByPointId(const CUuid& repoId, const CUuid& pointId);
    // 404 is an error.
    std::string GetName(const CUuid& id);
    std::string GetNameFromRepo(const CUuid& repoId, const CUuid& id);

private:
};

}  // namespace agentclientlib
