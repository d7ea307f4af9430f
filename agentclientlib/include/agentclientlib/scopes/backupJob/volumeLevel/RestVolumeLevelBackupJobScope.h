#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "agentclientlib/scopes/RestScope.h"
#include "agentclientlib/types/BackupJobInfo.h"
#include "agentclientlib/types/Uuid.h"
#include "agentclientlib/types/VolumeLevelBackupJobData.h"

namespace agentclientlib {

namespace internal {
class CRestApiClient;
}

// Volume-level backup jobs: create, update, read, list and validate, and resolve what a
// user entered into the objects the backup agent will back up.
class CRestVolumeLevelBackupJobScope : public CRestScope {
public:
    explicit CRestVolumeLevelBackupJobScope(std::shared_ptr<internal::CRestClientData> clientData);
    ~CRestVolumeLevelBackupJobScope() override;

    // The job as the backup agent answers it.
    std::shared_ptr<SVolumeLevelBackupJobData> Create(const SVolumeLevelBackupJobData& data);
    std::shared_ptr<SVolumeLevelBackupJobData> Update(const SVolumeLevelBackupJobData& data);
    // Empty when the backup agent does not know the job.
    std::shared_ptr<SVolumeLevelBackupJobData> Find(const CUuid& id);
    // Never empty.
    std::shared_ptr<SVolumeLevelBackupJobData> Get(const CUuid& id);
    // `mode` selects the checks; the backup agent's matter (all bits: every check).
    std::vector<std::shared_ptr<SBackupJobValidationResult>> Validate(const SVolumeLevelBackupJobData& data,
                                                                      std::uint32_t mode);
    // The answer's objects in the answer's order (not matched against the input).
    std::vector<SResolvedObjectInfo> ResolveUserInput(const std::vector<SVolumeBackupObjectInfo>& objects);
    std::vector<std::shared_ptr<SVolumeLevelBackupJobData>> FindAll();

private:
    std::shared_ptr<internal::CRestApiClient> m_api;
};

}  // namespace agentclientlib
