/*
 * Adapts the backup agent's job-session REST scope to the IJobSessionScope contract. Each call
 * logs its arguments, turns contract Guids into the agent's ids with ConvertGuidToBackup, calls
 * the held scope and converts the answer. Single lookups reduce the agent's session record to its
 * id, or to nothing when no record comes back. List lookups map each record to its id through
 * ConvertList. GetInfo and GetRestoreSessions build richer results from several requests. Stop is
 * the one call that turns a failure into a return value.
 */
#include "backup_client/scopes/job_session_scope.h"

#include <exception>
#include <utility>

#include "agentclientlib/scopes/jobSession/RestJobSessionScope.h"
#include "backup_client/converters/common_converters.h"
#include "backup_client/converters/session_converters.h"
#include "common/logger.h"
#include "project_common/backup_client_types.h"

namespace velmora::backup_client {

namespace {

const common::LogCategory kJobSessionScopeLog("BackupClient_JobSessionScope");

using agentclientlib::EDbSortType;
using agentclientlib::EJobSessionType;

// Collapses a lookup answer to its id: a null pointer from the agent means there is no such
// session, and it becomes nullopt rather than an error.
std::optional<common::Guid> SessionIdOf(const std::shared_ptr<agentclientlib::SJobSessionData>& session) {
    if (!session) {
        return std::nullopt;
    }
    return GuidFromBackup(session->id);
}

// Shared by both list lookups, so each of them hands the same "job session" label to ConvertList
// along with the per-record id conversion.
std::vector<common::Guid> IdsOf(const agentclientlib::CRestJobSessionScope::Sessions& sessions) {
    return ConvertList(sessions, "job session",
                       [](const agentclientlib::SJobSessionData& session) { return GuidFromBackup(session.id); });
}

}  // namespace

JobSessionScope::JobSessionScope(std::shared_ptr<agentclientlib::CRestJobSessionScope> jobSessionScope)
    : jobSessionScope_(std::move(jobSessionScope)) {}

JobSessionScope::~JobSessionScope() = default;

std::optional<common::Guid> JobSessionScope::Find(common::Guid sessionId) {
    COMMON_LOG_INFO(kJobSessionScopeLog, "Session id: {}", sessionId.ToString());
    return SessionIdOf(jobSessionScope_->Find(ConvertGuidToBackup(sessionId)));
}

std::optional<common::Guid> JobSessionScope::FindLastByJobId(common::Guid jobId) {
    COMMON_LOG_INFO(kJobSessionScopeLog, "Job id: {}", jobId.ToString());
    return SessionIdOf(jobSessionScope_->FindLastByJobId(ConvertGuidToBackup(jobId)));
}

std::optional<common::Guid> JobSessionScope::FindLastByPointId(common::Guid restorePointId) {
    COMMON_LOG_INFO(kJobSessionScopeLog, "Point id: {}", restorePointId.ToString());
    return SessionIdOf(jobSessionScope_->FindLastByPointId(ConvertGuidToBackup(restorePointId)));
}

std::vector<common::Guid> JobSessionScope::FindNByJobId(common::Guid jobId, std::uint64_t usn, std::uint64_t limit) {
    COMMON_LOG_INFO(kJobSessionScopeLog, "Job id: {}, ust {}, limit {}", jobId.ToString(), usn, limit);
    // The contract's (usn, limit) order becomes the agent's (limit, usn) order here, and Desc
    // returns the newest sessions first.
    return IdsOf(jobSessionScope_->FindAllByJobId(ConvertGuidToBackup(jobId), limit, usn, EDbSortType::Desc));
}

std::vector<common::Guid> JobSessionScope::FindNFromTime(const common::DateTime& start, std::uint64_t limit) {
    COMMON_LOG_INFO(kJobSessionScopeLog, "StartFrom: {}, limit {}", start.ToString(), limit);
    // The start time is converted to a long integer before the request, which again asks for the
    // newest sessions first.
    const std::int64_t seconds = project_common::ConvertMADateTimeTo<long int>(start);
    return IdsOf(jobSessionScope_->FindAllFromTime(seconds, limit, EDbSortType::Desc));
}

agent::DTO::Backup::BackupJobSessionInfo JobSessionScope::GetInfo(common::Guid sessionId) {
    COMMON_LOG_INFO(kJobSessionScopeLog, "Session id: {}", sessionId.ToString());
    // The id is converted once and reused for the four requests below. The session, details and
    // progress answers are dereferenced without a check, so this call expects an id the agent
    // knows.
    const agentclientlib::CUuid id = ConvertGuidToBackup(sessionId);
    const auto session = jobSessionScope_->Get(id);
    const auto progress = jobSessionScope_->GetProgressDetails(id);
    const auto lines = jobSessionScope_->GetLogs(id);
    const auto details = jobSessionScope_->GetDetails(id);
    return ConvertBackupJobSessionInfoFromBackup(*session, *details, *progress, lines);
}

std::vector<agent::DTO::Backup::RestoreSession> JobSessionScope::GetRestoreSessions(std::int64_t usn) {
    COMMON_LOG_INFO(kJobSessionScopeLog, "Usn: {}", usn);
    // The backup agent's sequence numbers are unsigned; the contract carries them signed.
    const auto restoreUsn = static_cast<std::uint64_t>(usn);
    // Restores and mounts come from two separate requests, both starting at the same sequence
    // number. The result holds every restore ahead of every mount and does not merge the two lists
    // by order.
    const auto restores = jobSessionScope_->FindAllByType(EJobSessionType::Restore, restoreUsn, EDbSortType::Desc);
    const auto mounts = jobSessionScope_->FindAllByType(EJobSessionType::Mount, restoreUsn, EDbSortType::Desc);
    // Both lists are whole before any session costs further requests.
    RequireRecords(restores, "job session");
    RequireRecords(mounts, "job session");
    std::vector<agent::DTO::Backup::RestoreSession> sessions;
    sessions.reserve(restores.size() + mounts.size());
    for (const auto& session : restores) {
        // The scope itself is passed to each converter, so converting a session can issue further
        // requests of its own.
        sessions.push_back(ConvertRestoreSessionWithDetailsFromBackup(jobSessionScope_, session));
    }
    for (const auto& session : mounts) {
        sessions.push_back(ConvertMountSessionFromBackup(jobSessionScope_, session));
    }
    return sessions;
}

bool JobSessionScope::Stop(common::Guid sessionId, const std::string& message) {
    try {
        COMMON_LOG_INFO(kJobSessionScopeLog, "Session id: {}, message: {}", sessionId.ToString(), message);
        // The second argument is false on every call, and the message reaches the agent unchanged.
        jobSessionScope_->Stop(ConvertGuidToBackup(sessionId), false, message);
        return true;
    } catch (const std::exception& error) {
        COMMON_LOG_ERROR(kJobSessionScopeLog, "Failed to stop session {}: {}", sessionId.ToString(), error.what());
        return false;
    }
}

}  // namespace velmora::backup_client
