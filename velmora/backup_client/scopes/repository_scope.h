#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "agentclientlib/scopes/backupRepository/RestBackupRepositoryScope.h"
#include "communication/contracts/i_repository_scope.h"

namespace velmora::backup_client {

// The backup agent's repositories, on its backup repository REST scope.
class RepositoryScope final : public communication::contracts::IRepositoryScope {
public:
    explicit RepositoryScope(const std::shared_ptr<agentclientlib::CRestBackupRepositoryScope>& repositories);
    ~RepositoryScope() override;

    std::vector<agent::DTO::Backup::BackupRepositoryInfo> FindAll() override;
    std::optional<agent::DTO::Backup::BackupRepositoryInfo> Find(common::Guid repositoryId) override;
    std::optional<agent::DTO::Backup::BackupRepositorySizeInfo> FindSizeInfo(common::Guid repositoryId) override;
    // The first repository that points to the same place as `location`: of its type, and for local
    // storage at the same location; otherwise as the candidate's shared folder type says (NFS: the
    // same location and directory; SMB: also the same domain and user name).
    std::optional<agent::DTO::Backup::BackupRepositoryInfo> FindFolderRepositoryByLocation(
        const agent::DTO::Backup::BackupRepositoryInfo& location) override;
    bool HealthCheckIsSupported(common::Guid repositoryId) override;
    agent::DTO::Backup::BackupRepositoryInfo Create(
        const agent::DTO::Backup::BackupRepositoryInfo& repository) override;
    agent::DTO::Backup::BackupRepositoryInfo Update(
        const agent::DTO::Backup::BackupRepositoryInfo& repository) override;
    void Delete(common::Guid repositoryId) override;

private:
    std::shared_ptr<agentclientlib::CRestBackupRepositoryScope> repositories_;
};

}  // namespace velmora::backup_client
