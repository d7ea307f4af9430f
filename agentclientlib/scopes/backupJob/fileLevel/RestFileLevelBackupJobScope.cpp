/*
 * Describes file-level jobs to CRestJobKindScope through SJobKind and instantiates the scope's
 * operations for them in this file.
 */
#include "agentclientlib/scopes/backupJob/fileLevel/RestFileLevelBackupJobScope.h"

#include "scopes/backupJob/JobScopeCalls.h"
#include "scopes/backupJob/fileLevel/FileLevelBackupJobDataConv.h"

namespace agentclientlib::internal {

template <>
struct SJobKind<SFileLevelBackupJobData> {
    using Dto = dto::CFileLevelBackupJobDataDto;
    using Conv = CFileLevelBackupJobDataConv;
    static constexpr char kPath[] = "/backup-job/file-level";
    static constexpr char kValidatePath[] = "/backup-job/file-level/validate";
    static constexpr char kByIdPath[] = "/backup-job/file-level/{}";
    static constexpr char kListPath[] = "/backup-jobs/file-level";
    // Get's exception text is this prefix, then the id, then "]".
    static constexpr char kGetFailure[] = "Failed get file level backup job info by id #[";
};

// Generates Create, Update, Find, Get, Validate and FindAll for file-level records, each using the
// paths and converter declared above.
template class CRestJobKindScope<SFileLevelBackupJobData>;

}  // namespace agentclientlib::internal
