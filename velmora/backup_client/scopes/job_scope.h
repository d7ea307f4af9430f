#pragma once

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "agentclientlib/exc/RestExceptions.h"
#include "agentclientlib/scopes/backupJob/RestBackupJobScope.h"
#include "agentclientlib/types/Uuid.h"
#include "communication/contracts/i_job_scope.h"

namespace velmora::backup_client {

// The backup agent refused to change a job while it runs. "JobIsRunning: " before the text
// lets the management agent recognise the case.
class JobIsRunning : public std::runtime_error {
public:
    explicit JobIsRunning(const std::string& text);
};

// The backup agent refused an indexing setting whose dependencies are missing on the machine.
class IndexingUnmetDependencies : public std::runtime_error {
public:
    explicit IndexingUnmetDependencies(const agentclientlib::exc::CRestServerError& error);
};

// Stores a job's user data; a failure is only logged as a warning ("UserData won't be set: {}").
void TrySetUserData(std::shared_ptr<agentclientlib::CRestBackupJobScope> scope, agentclientlib::CUuid id,
                    const std::string& userData);

// Serves IJobScope on the backup agent's backup job scope and its file-level and volume-level
// sub-scopes. Holds nothing but that scope (which keeps the REST client's state alive), so
// calls may run at the same time and while the service rebuilds its backup-agent side.
class JobScope final : public communication::contracts::IJobScope {
public:
    explicit JobScope(std::shared_ptr<agentclientlib::CRestBackupJobScope> scope);
    ~JobScope() override;

    std::optional<common::Guid> Find(common::Guid jobId) override;
    std::optional<common::Guid> FindIdByName(const std::string& name) override;
    std::vector<common::Guid> FindAll() override;
    agent::DTO::Backup::BackupJobInfo GetInfo(common::Guid jobId) override;
    agent::DTO::Backup::AgentBackupJobConfig GetConfigurationInfo(common::Guid jobId) override;
    std::vector<agent::DTO::Backup::BackupJobValidityMessage> CheckValidity(common::Guid jobId) override;
    std::string GetUserData(common::Guid jobId) override;
    std::vector<agent::DTO::Backup::ResolvedVolumeObjectInfo> ResolveObjects(
        const std::vector<agent::DTO::Backup::BackupSourceInfoVolume>& objects) override;
    common::Guid CreateBackupJob(const agent::DTO::Backup::AgentBackupJobConfig& config) override;
    void UpdateConfigurationInfo(common::Guid jobId, const agent::DTO::Backup::AgentBackupJobConfig& config) override;
    void SetUserData(common::Guid jobId, const std::string& userData) override;
    void DeleteBackupJob(common::Guid jobId) override;
    common::Guid Start(common::Guid jobId, const agent::DTO::Backup::JobStartOptions& options) override;

private:
    const std::shared_ptr<agentclientlib::CRestBackupJobScope> scope_;
};

}  // namespace velmora::backup_client
