#pragma once

#include <memory>
#include <string>
#include <vector>

#include "agentclientlib/scopes/RestScope.h"
#include "agentclientlib/types/BackupRepositoryData.h"
#include "agentclientlib/types/RestEnums.h"
#include "agentclientlib/types/Uuid.h"

namespace agentclientlib {

// The backup agent's repositories. Every operation sends one request and requires
// status 200; a Find answered with 404 gives an empty result. Other failures are the
// server's error (exc::CRestServerError), a body that does not read as the expected
// answer (dto::ParsingError), or the converters' errors.
class CRestBackupRepositoryScope : public CRestScope {
public:
    explicit CRestBackupRepositoryScope(std::shared_ptr<internal::CRestClientData> clientData);
    ~CRestBackupRepositoryScope() override;

    // The repository as the backup agent stored it. A record whose type or share type is
    // no member fails before anything is sent.
    std::shared_ptr<SBackupRepositoryData> Create(const SBackupRepositoryData& data);
    std::shared_ptr<SBackupRepositoryData> Update(const SBackupRepositoryData& data);
    void DeleteWithBackupsFromDb(const CUuid& id);
    void Rescan(const CUuid& id);

    std::shared_ptr<SBackupRepositoryData> Find(const CUuid& id);
    // Never empty: std::runtime_error when there is no such repository.
    std::shared_ptr<SBackupRepositoryData> Get(const CUuid& id);
    std::shared_ptr<SBackupRepositoryData> GetRepositoryForBackupRestore(const CUuid& backupId);

    // A null element of the answer stays an empty pointer at its place.
    std::vector<std::shared_ptr<SBackupRepositoryData>> FindAll();
    std::vector<std::shared_ptr<SBackupRepositoryData>> FindAllVisible();
    std::vector<std::shared_ptr<SBackupRepositoryData>> FindAllAvailableAndVisible();

    std::shared_ptr<CUuid> FindIdByName(const std::string& name);
    CUuid GetIdByName(const std::string& name);

    std::shared_ptr<SBackupRepositorySize> FindSizeInfo(const CUuid& id);
    bool CanDelete(const CUuid& id);
    bool IsAvailable(const CUuid& id);
    bool IsObjectStorageImmutabilityEnabled(const CUuid& id);
    std::vector<EHealthCheckType> GetSupportedHealthCheckTypes(const CUuid& id);

private:
};

}  // namespace agentclientlib
