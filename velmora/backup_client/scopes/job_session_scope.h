#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "communication/contracts/i_job_session_scope.h"

namespace agentclientlib {
class CRestJobSessionScope;
}  // namespace agentclientlib

namespace velmora::backup_client {

// Serves IJobSessionScope on the backup agent's job-session REST scope: finds, lists and
// reads job sessions, lists restore and mount sessions, stops a session. It holds the REST
// scope (which holds what its requests need) and nothing else, so calls may run in parallel
// and may outlive the replacement of the backup-agent side that built it.
// Log category "BackupClient_JobSessionScope".
class JobSessionScope final : public communication::contracts::IJobSessionScope {
public:
    explicit JobSessionScope(std::shared_ptr<agentclientlib::CRestJobSessionScope> jobSessionScope);
    ~JobSessionScope() override;

    std::optional<common::Guid> Find(common::Guid sessionId) override;
    std::optional<common::Guid> FindLastByJobId(common::Guid jobId) override;
    std::optional<common::Guid> FindLastByPointId(common::Guid restorePointId) override;
    std::vector<common::Guid> FindNByJobId(common::Guid jobId, std::uint64_t usn, std::uint64_t limit) override;
    std::vector<common::Guid> FindNFromTime(const common::DateTime& start, std::uint64_t limit) override;
    agent::DTO::Backup::BackupJobSessionInfo GetInfo(common::Guid sessionId) override;
    std::vector<agent::DTO::Backup::RestoreSession> GetRestoreSessions(std::int64_t usn) override;
    // Never fails: a session that cannot be stopped gives false, and the reason is logged.
    bool Stop(common::Guid sessionId, const std::string& message) override;

private:
    std::shared_ptr<agentclientlib::CRestJobSessionScope> jobSessionScope_;
};

}  // namespace velmora::backup_client
