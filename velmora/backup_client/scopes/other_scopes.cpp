/*
 * Serves the remaining contract calls on five backup-agent REST scopes: backups, OIBs, ownership,
 * restore points and product. Most calls convert contract Guids to the agent's ids, make one
 * request and convert the answer. GetOibsForRestore instead walks backups, then their restore
 * points, then each point's OIBs. Find and FindBackupByJobId turn errors into an empty result with
 * an error record, and TryResetOwner only logs; the other calls let failures propagate.
 * SetOwnerMode decides between requesting ownership and changing its mode from the agent's current
 * owner type.
 */
#include "backup_client/scopes/other_scopes.h"

#include <exception>

#include "agentclientlib/exc/RestExceptions.h"
#include "backup_client/converters/backup_converters.h"
#include "backup_client/converters/common_converters.h"
#include "backup_client/rest_client_wrapper.h"
#include "common/logger.h"

namespace velmora::backup_client {

namespace {

namespace pb = agent::DTO::Backup;
using agentclientlib::CUuid;

const common::LogCategory kOtherScopesLog("BackupClient_OtherScopes");

// The restorable OIBs of one backup's restore points: those that are not corrupted, each with
// its point's type.
std::vector<pb::RestoreOib> AggregateBackupOibs(
    agentclientlib::CRestOibScope& oibs, const CUuid& repoId,
    const std::vector<std::shared_ptr<agentclientlib::SPointData>>& points) {
    // restorable gathers entries across all points in the agent's order, while collected counts
    // only the current point's kept OIBs for the debug record.
    std::vector<pb::RestoreOib> restorable;
    RequireRecords(points, "restore point");
    for (const auto& point : points) {
        std::size_t collected = 0;
        // This is one request per restore point, so a backup with N points costs N OIB requests
        // here.
        const auto pointOibs = oibs.FindAllFromRepoByPointId(repoId, point->id);
        RequireRecords(pointOibs, "OIB");
        for (const auto& oib : pointOibs) {
            // Corrupted OIBs are dropped without a record. For example, a point with 3 OIBs, one
            // of them corrupted, adds 2 entries and logs 2.
            if (oib->isCorrupted) continue;
            restorable.push_back(ConvertRestoreOibFromBackup(oib, point));
            ++collected;
        }
        COMMON_LOG_DEBUG(kOtherScopesLog, "{} Oibs collected. PointId: {}", collected, point->id.ToStr());
    }
    return restorable;
}

}  // namespace

OtherScopes::OtherScopes(const std::shared_ptr<agentclientlib::CRestBackupScope>& backups,
                         const std::shared_ptr<agentclientlib::CRestOibScope>& oibs,
                         const std::shared_ptr<agentclientlib::CRestOwnershipScope>& ownership,
                         const std::shared_ptr<agentclientlib::CRestPointScope>& points,
                         const std::shared_ptr<agentclientlib::CRestProductScope>& product)
    : backups_(backups),
      oibs_(oibs),
      ownership_(ownership),
      points_(points),
      product_(product) {}

OtherScopes::~OtherScopes() = default;

std::vector<pb::RestoreOib> OtherScopes::GetOibsForRestore(common::Guid jobId) {
    COMMON_TRACE_SCOPE_CTX(kOtherScopesLog, "Job id: {}", jobId.ToString());
    // Backups are found by job id across all repositories, and each backup's own repoId then
    // routes its point and OIB requests.
    const auto backups = backups_->FindAllByJobId(ConvertGuidToBackup(jobId));
    COMMON_LOG_INFO(kOtherScopesLog, "Backups count: {}", backups.size());
    std::vector<pb::RestoreOib> result;
    const auto collect = [&](const agentclientlib::SBackupData& backup) {
        COMMON_LOG_INFO(kOtherScopesLog, "Find all points for for backup {}, repo {}", backup.id.ToStr(),
                        backup.repoId.ToStr());
        // Points are requested with the sort flag set to true, so OIBs are collected point by
        // point in that order.
        const auto points = points_->FindAllFromRepoByBackupId(backup.repoId, backup.id, true);
        COMMON_LOG_INFO(kOtherScopesLog, "{} restore points collected. RepoId: {}, backupId: {}", points.size(),
                        backup.repoId.ToStr(), backup.id.ToStr());
        auto oibs = AggregateBackupOibs(*oibs_, backup.repoId, points);
        // Each backup's OIBs are moved onto the end of result, giving an order that runs backup by
        // backup, then point by point.
        result.insert(result.end(), std::make_move_iterator(oibs.begin()), std::make_move_iterator(oibs.end()));
    };
    // The check runs after the count is logged but before any backup is walked.
    RequireRecords(backups, "backup");
    for (const auto& backup : backups) collect(*backup);
    return result;
}

std::vector<pb::BackupInfo> OtherScopes::FindBackups(common::Guid repositoryId, common::Guid jobId) {
    COMMON_TRACE_SCOPE_CTX(kOtherScopesLog, "Repository id: {} Job id: {}", repositoryId.ToString(), jobId.ToString());
    // Unlike FindBackupByJobId, errors here propagate, and every backup of the job in that
    // repository is returned.
    return ConvertList(backups_->FindAllFromRepoByJobId(ConvertGuidToBackup(repositoryId), ConvertGuidToBackup(jobId)),
                       "backup", ConvertBackupInfoFromBackup);
}

std::vector<common::Guid> OtherScopes::FindAllRestorePoints(common::Guid repositoryId, common::Guid backupId,
                                                            bool sort) {
    COMMON_TRACE_SCOPE_CTX(kOtherScopesLog, "Repository id: {} Backup id: {}", repositoryId.ToString(),
                           backupId.ToString());
    // Only the point ids are returned; sort goes to the agent unchanged.
    return ConvertList(
        points_->FindAllFromRepoByBackupId(ConvertGuidToBackup(repositoryId), ConvertGuidToBackup(backupId), sort),
        "restore point", [](const agentclientlib::SPointData& point) { return GuidFromBackup(point.id); });
}

std::vector<pb::BackupInfo> OtherScopes::GetAllBackups() {
    COMMON_TRACE_SCOPE(kOtherScopesLog);
    return ConvertList(backups_->FindAll(), "backup", ConvertBackupInfoFromBackup);
}

std::optional<pb::BackupInfo> OtherScopes::Find(common::Guid backupId) {
    COMMON_TRACE_SCOPE_CTX(kOtherScopesLog, "Backup id: {}", backupId.ToString());
    try {
        // Any std::exception, a failed request included, is logged and reported as not found, so
        // the caller sees an error the same way as a missing backup.
        return ConvertOptional(backups_->Find(ConvertGuidToBackup(backupId)), ConvertBackupInfoFromBackup);
    } catch (const std::exception& e) {
        COMMON_LOG_ERROR(kOtherScopesLog, "Failed to find backup by backup id ({}): {}", backupId.ToString(), e.what());
        return std::nullopt;
    }
}

std::optional<pb::BackupOib> OtherScopes::FindOibById(common::Guid oibId, bool withIndex) {
    COMMON_TRACE_SCOPE_CTX(kOtherScopesLog, "Oib id: {} checkHasIndex: {}", oibId.ToString(), withIndex);
    const CUuid id = ConvertGuidToBackup(oibId);
    // The sensitive record is fetched first because it supplies hasIndex. Without it, the OIB is
    // reported missing even if its plain record exists.
    const auto sensitive = oibs_->FindSensitive(id);
    if (!sensitive) {
        COMMON_LOG_WARNING(kOtherScopesLog, "Oib {} info was not found", oibId.ToString());
        return std::nullopt;
    }
    // A second request fetches the plain record, and a null answer there also gives nullopt.
    return ConvertOptional(oibs_->Find(id), [&](const agentclientlib::SOibData& oib) {
        return ConvertBackupOibFromBackup(oib, sensitive->hasIndex);
    });
}

std::optional<pb::RestoreOib> OtherScopes::FindRestoreOibById(common::Guid oibId) {
    COMMON_TRACE_SCOPE_CTX(kOtherScopesLog, "Oib id: {}", oibId.ToString());
    const auto oib = oibs_->Find(ConvertGuidToBackup(oibId));
    if (!oib) return std::nullopt;
    // No point is passed, so this result carries no point type, unlike the OIBs from
    // GetOibsForRestore.
    return ConvertRestoreOibFromBackup(oib, nullptr);
}

std::optional<pb::BackupOib> OtherScopes::FindOib(common::Guid repositoryId, common::Guid oibId) {
    COMMON_TRACE_SCOPE_CTX(kOtherScopesLog, "Repository id: {} Oib id: {}", repositoryId.ToString(), oibId.ToString());
    return ConvertOptional(oibs_->FindFromRepo(ConvertGuidToBackup(repositoryId), ConvertGuidToBackup(oibId)),
                           [](const agentclientlib::SOibData& oib) { return ConvertBackupOibFromBackup(oib, false); });
}

std::optional<pb::RestoreOib> OtherScopes::FindRestoreOib(common::Guid repositoryId, common::Guid oibId) {
    COMMON_TRACE_SCOPE_CTX(kOtherScopesLog, "Repository id: {} Oib id: {}", repositoryId.ToString(), oibId.ToString());
    const auto oib = oibs_->FindFromRepo(ConvertGuidToBackup(repositoryId), ConvertGuidToBackup(oibId));
    if (!oib) return std::nullopt;
    return ConvertRestoreOibFromBackup(oib, nullptr);
}

std::vector<pb::BackupOib> OtherScopes::FindAllOibs(common::Guid repositoryId, common::Guid restorePointId) {
    COMMON_TRACE_SCOPE_CTX(kOtherScopesLog, "Repository id: {} Point id: {}", repositoryId.ToString(),
                           restorePointId.ToString());
    std::vector<pb::BackupOib> result;
    for (const auto& oib :
         oibs_->FindAllFromRepoByPointId(ConvertGuidToBackup(repositoryId), ConvertGuidToBackup(restorePointId))) {
        // Null entries are skipped. Each remaining OIB costs one more FindSensitive request, and a
        // missing sensitive record counts as not indexed.
        if (!oib) continue;
        const auto sensitive = oibs_->FindSensitive(oib->id);
        result.push_back(ConvertBackupOibFromBackup(*oib, sensitive && sensitive->hasIndex));
    }
    return result;
}

std::optional<pb::BackupInfo> OtherScopes::FindBackupByJobId(common::Guid repositoryId, common::Guid jobId) {
    COMMON_TRACE_SCOPE_CTX(kOtherScopesLog, "Repository id: {} Job id: {}", repositoryId.ToString(), jobId.ToString());
    try {
        const auto backups =
            backups_->FindAllFromRepoByJobId(ConvertGuidToBackup(repositoryId), ConvertGuidToBackup(jobId));
        // Only the first backup the agent returns for that repository and job is used; an empty
        // list gives nullopt.
        if (backups.empty()) return std::nullopt;
        return ConvertOptional(backups.front(), ConvertBackupInfoFromBackup);
    } catch (const std::exception& e) {
        COMMON_LOG_ERROR(kOtherScopesLog, "Failed to find backup by job id ({}): {}", jobId.ToString(), e.what());
        return std::nullopt;
    }
}

pb::BackupOwnerInfo OtherScopes::GetCurrentOwner() { return ConvertOwnerInfoFromBackup(*ownership_->Get()); }

// Returns false on every call without contacting the agent.
bool OtherScopes::CheckFDA() { return false; }

pb::ProductInfo OtherScopes::GetProductInfo() {
    // Fields are copied one by one: agentId becomes instance_id, productId becomes product_id, and
    // the full name and version string follow.
    const auto product = product_->GetProductInfo();
    pb::ProductInfo info;
    *info.mutable_instance_id() = ProtoUuidFromBackup(product->agentId);
    *info.mutable_product_id() = ProtoUuidFromBackup(product->productId);
    info.set_name(product->fullName);
    info.set_version(product->versionStr);
    return info;
}

bool OtherScopes::IsJobSchedulingEnabled() { return product_->GetSchedulerEnabled(); }

void OtherScopes::CollectLogs(const std::string& path) {
    COMMON_TRACE_SCOPE_CTX(kOtherScopesLog, "Path: {}", path);
    // The second log-grab parameter is false on every call.
    product_->GrabLogs(agentclientlib::SGrabLogsParams{path, false});
}

void OtherScopes::DeleteBackup(common::Guid repositoryId, common::Guid backupId) {
    // The two trailing flags are passed as true and false on every deletion.
    backups_->DeleteFromRepo(ConvertGuidToBackup(repositoryId), ConvertGuidToBackup(backupId), true, false);
}

void OtherScopes::TryResetOwner() {
    COMMON_TRACE_SCOPE(kOtherScopesLog);
    try {
        // Ownership is reset only when the agent reports an owner. Errors from either request are
        // logged and dropped.
        if (ownership_->GetHasOwner()) ownership_->Reset(true);
    } catch (const std::exception& e) {
        COMMON_LOG_ERROR(kOtherScopesLog, "Cannot reset ownership: {}", e.what());
    }
}

void OtherScopes::SetOwnerMode(bool readOnly) {
    COMMON_TRACE_SCOPE_CTX(kOtherScopesLog, "IsReadonly: {}", readOnly);
    // true selects the agent's read-only mode, and false selects NotSet.
    const auto mode =
        readOnly ? agentclientlib::EOwnershipMode::TOLVEX_ReadOnly : agentclientlib::EOwnershipMode::NotSet;
    // With an existing owner, only the mode changes. With no owner, ownership is requested under
    // kOwnerName with the chosen mode.
    if (ownership_->Get()->type != agentclientlib::EOwnershipType::NoOwner) {
        ownership_->SetMode(mode);
        return;
    }
    COMMON_LOG_INFO(kOtherScopesLog, "Request ownership with {} mode", readOnly ? "readonly" : "full");
    ownership_->Request(kOwnerName, mode, true);
}

void OtherScopes::SetJobSchedulingEnabled(bool enabled) { product_->SetSchedulerEnabled(enabled); }

std::string OtherScopes::ToUserFriendlyMessage(const std::string& message) {
    // CutTrace alone decides what remains of the message; this method adds nothing to it.
    return agentclientlib::exc::CutTrace(message);
}

}  // namespace velmora::backup_client
