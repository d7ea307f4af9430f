#pragma once

#include <memory>

#include "agentclientlib/detail/RestJobKindScope.h"
#include "agentclientlib/types/FileLevelBackupJobData.h"

namespace agentclientlib {

// File-level backup jobs: create, update, read, list and validate. The generic job
// operations (start, delete, user data, ...) are CRestBackupJobScope's.
class CRestFileLevelBackupJobScope : public internal::CRestJobKindScope<SFileLevelBackupJobData> {
public:
    using CRestJobKindScope::CRestJobKindScope;
};

}  // namespace agentclientlib
