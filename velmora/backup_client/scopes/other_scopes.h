#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "agentclientlib/scopes/backup/RestBackupScope.h"
#include "agentclientlib/scopes/oib/RestOibScope.h"
#include "agentclientlib/scopes/ownership/RestOwnershipScope.h"
#include "agentclientlib/scopes/point/RestPointScope.h"
#include "agentclientlib/scopes/product/RestProductScope.h"
#include "communication/contracts/i_other_scopes.h"

namespace velmora::backup_client {

// Backups, restore points and their objects (OIBs), the backup agent's owner, product
// information, log collection, job scheduling and user-friendly messages, on five REST scopes.
class OtherScopes final : public communication::contracts::IOtherScopes {
public:
    OtherScopes(const std::shared_ptr<agentclientlib::CRestBackupScope>& backups,
                const std::shared_ptr<agentclientlib::CRestOibScope>& oibs,
                const std::shared_ptr<agentclientlib::CRestOwnershipScope>& ownership,
                const std::shared_ptr<agentclientlib::CRestPointScope>& points,
                const std::shared_ptr<agentclientlib::CRestProductScope>& product);
    ~OtherScopes() override;

    // Every OIB that is not corrupted, of every restore point of every backup of the job.
    std::vector<agent::DTO::Backup::RestoreOib> GetOibsForRestore(common::Guid jobId) override;
    std::vector<agent::DTO::Backup::BackupInfo> FindBackups(common::Guid repositoryId, common::Guid jobId) override;
    std::vector<common::Guid> FindAllRestorePoints(common::Guid repositoryId, common::Guid backupId,
                                                   bool sort) override;
    std::vector<agent::DTO::Backup::BackupInfo> GetAllBackups() override;
    // No value also when the backup agent fails (logged).
    std::optional<agent::DTO::Backup::BackupInfo> Find(common::Guid backupId) override;
    // No value when the OIB's sensitive information is missing, as it is for an encrypted OIB.
    // `withIndex` changes nothing.
    std::optional<agent::DTO::Backup::BackupOib> FindOibById(common::Guid oibId, bool withIndex) override;
    // Without its restore point: the type is always RPT_FULL.
    std::optional<agent::DTO::Backup::RestoreOib> FindRestoreOibById(common::Guid oibId) override;
    // Without its sensitive information: has_index is always false.
    std::optional<agent::DTO::Backup::BackupOib> FindOib(common::Guid repositoryId, common::Guid oibId) override;
    std::optional<agent::DTO::Backup::RestoreOib> FindRestoreOib(common::Guid repositoryId,
                                                                 common::Guid oibId) override;
    // Empty elements of the backup agent's list are skipped.
    std::vector<agent::DTO::Backup::BackupOib> FindAllOibs(common::Guid repositoryId,
                                                           common::Guid restorePointId) override;
    // The first backup of the backup agent's list; no value also when it fails (logged).
    std::optional<agent::DTO::Backup::BackupInfo> FindBackupByJobId(common::Guid repositoryId,
                                                                    common::Guid jobId) override;
    agent::DTO::Backup::BackupOwnerInfo GetCurrentOwner() override;
    bool CheckFDA() override;
    agent::DTO::Backup::ProductInfo GetProductInfo() override;
    bool IsJobSchedulingEnabled() override;
    // The backup agent collects its logs at `path`.
    void CollectLogs(const std::string& path) override;
    // Purged, GFS copies included.
    void DeleteBackup(common::Guid repositoryId, common::Guid backupId) override;
    // Resets whatever owner the backup agent has; a failure is only logged.
    void TryResetOwner() override;
    // Changes the mode of the current owner, or takes ownership in that mode when there is none.
    void SetOwnerMode(bool readOnly) override;
    void SetJobSchedulingEnabled(bool enabled) override;
    // The text without the REST library's trace lines.
    std::string ToUserFriendlyMessage(const std::string& message) override;

private:
    std::shared_ptr<agentclientlib::CRestBackupScope> backups_;
    std::shared_ptr<agentclientlib::CRestOibScope> oibs_;
    std::shared_ptr<agentclientlib::CRestOwnershipScope> ownership_;
    std::shared_ptr<agentclientlib::CRestPointScope> points_;
    std::shared_ptr<agentclientlib::CRestProductScope> product_;
};

}  // namespace velmora::backup_client
