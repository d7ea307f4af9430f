#pragma once

#include <memory>
#include <vector>

#include "agentclientlib/detail/RestJobKindScope.h"
#include "agentclientlib/types/VolumeLevelBackupJobData.h"

namespace agentclientlib {

// Volume-level backup jobs: create, update, read, list and validate, and resolve what a
// user entered into the objects the backup agent will back up.
class CRestVolumeLevelBackupJobScope : public internal::CRestJobKindScope<SVolumeLevelBackupJobData> {
public:
    using CRestJobKindScope::CRestJobKindScope;

    // The answer's objects in the answer's order (not matched against the input).
    std::vector<SResolvedObjectInfo> ResolveUserInput(const std::vector<SVolumeBackupObjectInfo>& objects);
};

}  // namespace agentclientlib
