#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "agentclientlib/scopes/RestScope.h"
#include "agentclientlib/types/BackupJobInfo.h"
#include "agentclientlib/types/FileLevelBackupJobData.h"
#include "agentclientlib/types/Uuid.h"
#include "agentclientlib/types/VolumeLevelBackupJobData.h"

namespace agentclientlib::internal {

// What the file-level and volume-level job scopes share, over the job's record: create,
// update, read, list and validate. Written once; each kind's unit names its paths and
// texts and instantiates it.
template <class Record>
class CRestJobKindScope : public CRestScope {
public:
    explicit CRestJobKindScope(std::shared_ptr<CRestClientData> clientData);
    ~CRestJobKindScope() override;

    // The job as the backup agent answers it. The record is converted before anything is
    // sent: a record the conversion refuses sends nothing.
    std::shared_ptr<Record> Create(const Record& data);
    std::shared_ptr<Record> Update(const Record& data);
    // Empty when the backup agent does not know the job.
    std::shared_ptr<Record> Find(const CUuid& id);
    // Never empty.
    std::shared_ptr<Record> Get(const CUuid& id);
    // `mode` selects the checks; the backup agent's matter (all bits: every check).
    std::vector<std::shared_ptr<SBackupJobValidationResult>> Validate(const Record& data, std::uint32_t mode);
    // A null list element stays in its place as an empty pointer.
    std::vector<std::shared_ptr<Record>> FindAll();

protected:
};

extern template class CRestJobKindScope<SFileLevelBackupJobData>;
extern template class CRestJobKindScope<SVolumeLevelBackupJobData>;

}  // namespace agentclientlib::internal
