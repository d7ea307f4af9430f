#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "agentclientlib/scopes/RestScope.h"
#include "agentclientlib/types/BackupJobInfo.h"
#include "agentclientlib/types/FileLevelBackupJobData.h"
#include "agentclientlib/types/Uuid.h"

namespace agentclientlib {

namespace internal {
class CRestApiClient;
}

// File-level backup jobs: create, update, read, list and validate. The generic job
// operations (start, delete, user data, ...) are CRestBackupJobScope's.
class CRestFileLevelBackupJobScope : public CRestScope {
public:
    explicit CRestFileLevelBackupJobScope(std::shared_ptr<internal::CRestClientData> clientData);
    ~CRestFileLevelBackupJobScope() override;

    // The job as the backup agent answers it.
    std::shared_ptr<SFileLevelBackupJobData> Create(const SFileLevelBackupJobData& data);
    std::shared_ptr<SFileLevelBackupJobData> Update(const SFileLevelBackupJobData& data);
    // Empty when the backup agent does not know the job.
    std::shared_ptr<SFileLevelBackupJobData> Find(const CUuid& id);
    // Never empty.
    std::shared_ptr<SFileLevelBackupJobData> Get(const CUuid& id);
    // `mode` selects the checks; the backup agent's matter (all bits: every check).
    std::vector<std::shared_ptr<SBackupJobValidationResult>> Validate(const SFileLevelBackupJobData& data,
                                                                      std::uint32_t mode);
    std::vector<std::shared_ptr<SFileLevelBackupJobData>> FindAll();

private:
    std::shared_ptr<internal::CRestApiClient> m_api;
};

}  // namespace agentclientlib
