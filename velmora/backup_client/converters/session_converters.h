#pragma once

// Job sessions and restore sessions of the backup agent as the management agent reads them.
// The job-session report is built from four answers the caller fetched; the restore-session
// functions ask the REST scope they are given for the progress and the repository of the
// session themselves (progress details first, then details or mount details).
// Log category "Converters".

#include <memory>
#include <vector>

#include "agentclientlib/types/JobSessionData.h"
#include "agentclientlib/types/RestEnums.h"
#include "backup/agent/AgentBackupJobSession.pb.h"
#include "backup/common/BackupEnums.pb.h"
#include "backup/common/RestoreSession.pb.h"

namespace agentclientlib {
class CRestJobSessionScope;
}  // namespace agentclientlib

namespace velmora::backup_client {

using JobSessionLogLines = std::vector<std::shared_ptr<agentclientlib::SJobSessionLogMsgData>>;

// InProgress and Info give LDS_INFO, Warn LDS_WARN, Err LDS_ERR; any other number throws
// "Unknown job session severity type. {}" with its enumerator's name, if it has one.
agent::DTO::Backup::LogDetailType LogDetailTypeToBackup(agentclientlib::EJobSessionLogSeverity severity);
// The state and the result of a session read from its one state; a state without a row
// throws "Unknown job session state type.".
agent::DTO::Backup::JobState JobStateFromBackup(agentclientlib::EJobSessionState state);
agent::DTO::Backup::JobResult JobResultFromBackup(agentclientlib::EJobSessionState state);

// The line's text and type; the usn stays unset. A null line (or list element) throws.
agent::DTO::Backup::LogDetail ConvertLogDetailFromBackup(std::shared_ptr<agentclientlib::SJobSessionLogMsgData> line);
std::vector<agent::DTO::Backup::LogDetail> ConvertLogDetailsFromBackup(const JobSessionLogLines& lines);

// The full report of one session, its failure text included.
agent::DTO::Backup::BackupJobSessionInfo ConvertBackupJobSessionInfoFromBackup(
    const agentclientlib::SJobSessionData& session, const agentclientlib::SJobSessionDetailsData& details,
    const agentclientlib::SJobSessionProgressDetailsData& progress, const JobSessionLogLines& lines);

// Identifier, times and type of the session, with the sizes of its progress details when the
// backup agent has them. A null session throws before any request.
agent::DTO::Backup::RestoreSession ConvertRestoreSessionFromBackup(
    const std::shared_ptr<agentclientlib::CRestJobSessionScope>& scope,
    const std::shared_ptr<agentclientlib::SJobSessionData>& session);
// The repository fields of the message from the session's operation information.
agent::DTO::Backup::RestoreSession AddRestoreSessionOperationInfo(
    agent::DTO::Backup::RestoreSession restoreSession, const agentclientlib::SJobSessionOperationInfoData& info);
// A restore session, with the repository of its details when the backup agent has them.
agent::DTO::Backup::RestoreSession ConvertRestoreSessionWithDetailsFromBackup(
    const std::shared_ptr<agentclientlib::CRestJobSessionScope>& scope,
    const std::shared_ptr<agentclientlib::SJobSessionData>& session);
// A mount session, with the repository of its mount details when the backup agent has them.
agent::DTO::Backup::RestoreSession ConvertMountSessionFromBackup(
    const std::shared_ptr<agentclientlib::CRestJobSessionScope>& scope,
    const std::shared_ptr<agentclientlib::SJobSessionData>& session);

}  // namespace velmora::backup_client
