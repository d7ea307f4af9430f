#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "agentclientlib/scopes/backupServer/RestBackupServerScope.h"
#include "communication/contracts/i_backup_server_scope.h"

namespace velmora::backup_client {

// The backup servers the backup agent is registered with, on its backup-server REST scope.
class BackupServerScope final : public communication::contracts::IBackupServerScope {
public:
    explicit BackupServerScope(const std::shared_ptr<agentclientlib::CRestBackupServerScope>& servers);
    ~BackupServerScope() override;

    std::vector<agent::DTO::Backup::BackupServerInfo> FindAll() override;
    std::optional<agent::DTO::Backup::BackupServerInfo> FindById(common::Guid serverId) override;
    // The first server whose name equals `name` with letter case ignored.
    std::optional<agent::DTO::Backup::BackupServerInfo> FindByName(const std::string& name) override;
    void Resync(common::Guid serverId) override;
    // The server as the backup agent stored it.
    agent::DTO::Backup::BackupServerInfo Create(const agent::DTO::Backup::BackupServerInfo& server) override;
    void Update(const agent::DTO::Backup::BackupServerInfo& server) override;
    // Sends the stored record back with only its restore-only flag changed; a server the backup
    // agent does not know is logged and left alone.
    void SetMainHaskorFlag(common::Guid serverId, bool isMain) override;
    // False, the failure logged by the REST library, when the deletion fails in any way.
    bool TryDelete(common::Guid serverId) override;

private:
    std::shared_ptr<agentclientlib::CRestBackupServerScope> servers_;
};

}  // namespace velmora::backup_client
