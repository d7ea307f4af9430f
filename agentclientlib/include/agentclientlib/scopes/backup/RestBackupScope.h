#pragma once

#include <memory>
#include <string>
#include <vector>

#include "agentclientlib/scopes/RestScope.h"
#include "agentclientlib/types/BackupData.h"
#include "agentclientlib/types/Uuid.h"

namespace agentclientlib {

// The backups on the backup agent. Every operation sends one request and requires
// status 200; a Find answered with 404 gives an empty result, a decryption answered with
// 412 (wrong password) false. Other failures are the server's error
// (exc::CRestServerError), a body that does not read as the expected answer
// (dto::ParsingError), or the converters' errors. A FromRepo twin names the repository
// that holds the backup.
class CRestBackupScope : public CRestScope {
public:
    explicit CRestBackupScope(std::shared_ptr<internal::CRestClientData> clientData);
    ~CRestBackupScope() override;

    std::shared_ptr<SBackupData> Find(const CUuid& id);
    // Never empty: std::runtime_error when there is no such backup.
    std::shared_ptr<SBackupData> Get(const CUuid& id);
    std::shared_ptr<SBackupData> FindFromRepo(const CUuid& repoId, const CUuid& id);
    std::shared_ptr<SBackupData> GetFromRepo(const CUuid& repoId, const CUuid& id);

    // A null element of an answer stays an empty pointer at its place.
    std::vector<std::shared_ptr<SBackupData>> FindAll();
    std::vector<std::shared_ptr<SBackupData>> FindAllFiltered();
    std::vector<std::shared_ptr<SBackupData>> FindAllWithDirectDuplicates();
    std::vector<std::shared_ptr<SBackupData>> FindAllByJobId(const CUuid& jobId);
    std::vector<std::shared_ptr<SBackupData>> FindAllFromRepoByJobId(const CUuid& repoId, const CUuid& jobId);
    std::vector<std::shared_ptr<SBackupData>> FindAllByRepoId(const CUuid& repoId);
    // An empty tag filters nothing: the request is then that of FindAll (or FindAllByRepoId).
    std::vector<std::shared_ptr<SBackupData>> FindAllByPolicyTag(const std::string& policyTag);
    std::vector<std::shared_ptr<SBackupData>> FindAllFromRepoByPolicyTag(const CUuid& repoId,
                                                                         const std::string& policyTag);
    std::vector<std::shared_ptr<SBackupData>> FindAllFromBackupServer(const CUuid& backupServerId);
    std::vector<std::shared_ptr<SBackupData>> FindAllFromNimbrel(const CUuid& nimbrelId);

    std::shared_ptr<std::string> FindDecryptHint(const CUuid& id);
    std::shared_ptr<std::string> FindDecryptHintFromRepo(const CUuid& repoId, const CUuid& id);
    // False when the backup agent refuses the password.
    bool Decrypt(const CUuid& id, const std::string& password);
    bool DecryptFromRepo(const CUuid& repoId, const CUuid& id, const std::string& password);

    void Delete(const CUuid& id, bool purge, bool keepGfs);
    void DeleteFromRepo(const CUuid& repoId, const CUuid& id, bool purge, bool keepGfs);

    // The text travels as a JSON string; its meaning is the backup agent's.
    std::shared_ptr<SBackupData> Import(const std::string& text);
    CUuid Export(const CUuid& id, const std::string& text);
    CUuid ExportFromRepo(const CUuid& repoId, const CUuid& id, const std::string& text);

    // Empty (and logged) when the backup is gone after the rescan.
    std::shared_ptr<SBackupData> Rescan(const CUuid& id);
    std::shared_ptr<SBackupData> RescanFromRepo(const CUuid& repoId, const CUuid& id);
    bool IsNeedRescan(const CUuid& id);
    bool IsNeedRescanFromRepo(const CUuid& repoId, const CUuid& id);

private:
};

}  // namespace agentclientlib
