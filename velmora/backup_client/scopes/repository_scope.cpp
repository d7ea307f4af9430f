/*
 * Serves the repository contract by forwarding each call to the backup repository REST scope,
 * converting GUIDs and repository records between the contract's protobuf types and the REST
 * library's types with the shared converters. Most methods are a single call with conversion on
 * the way in and out. FindFolderRepositoryByLocation instead fetches the whole list through
 * FindAll and matches the entries here. The scope holds no state beyond the shared REST scope.
 */
#include "backup_client/scopes/repository_scope.h"

#include "backup_client/converters/common_converters.h"
#include "backup_client/converters/server_converters.h"
#include "common/logger.h"

namespace velmora::backup_client {

namespace {

namespace pb = agent::DTO::Backup;

// Used only to report a shared folder type that the location match does not know.
const common::LogCategory kRepositoryScopeLog("BackupClient_RepositoryScope");

}  // namespace

RepositoryScope::RepositoryScope(const std::shared_ptr<agentclientlib::CRestBackupRepositoryScope>& repositories)
    : repositories_(repositories) {}

RepositoryScope::~RepositoryScope() = default;

std::vector<pb::BackupRepositoryInfo> RepositoryScope::FindAll() {
    return ConvertList(repositories_->FindAll(), "repository", ConvertBackupRepositoryInfoFromBackup);
}

std::optional<pb::BackupRepositoryInfo> RepositoryScope::Find(common::Guid repositoryId) {
    return ConvertOptional(repositories_->Find(ConvertGuidToBackup(repositoryId)),
                           ConvertBackupRepositoryInfoFromBackup);
}

std::optional<pb::BackupRepositorySizeInfo> RepositoryScope::FindSizeInfo(common::Guid repositoryId) {
    return ConvertOptional(repositories_->FindSizeInfo(ConvertGuidToBackup(repositoryId)),
                           ConvertRepositorySizeFromBackup);
}

std::optional<pb::BackupRepositoryInfo> RepositoryScope::FindFolderRepositoryByLocation(
    const pb::BackupRepositoryInfo& location) {
    // The type must match first. Local storage then compares only the location. Any other type
    // compares by the candidate's shared folder type. For example, two SMB entries with the same
    // location and directory but different user names do not match.
    const auto matches = [&location](const pb::BackupRepositoryInfo& candidate) {
        if (candidate.type() != location.type()) return false;
        if (candidate.type() == pb::BTT_LOCAL_STORAGE) return candidate.location() == location.location();
        const auto& folder = candidate.shared_folder_info_opt();
        const auto& wanted = location.shared_folder_info_opt();
        switch (folder.folder_type()) {
            case pb::SFT_NFS:
                return candidate.location() == location.location() && folder.directory() == wanted.directory();
            case pb::SFT_SMB:
                return candidate.location() == location.location() && folder.directory() == wanted.directory() &&
                       folder.domain() == wanted.domain() && folder.username() == wanted.username();
            default:
                // An unknown folder type counts as no match, so the loop goes on to the next
                // repository.
                COMMON_LOG_ERROR(kRepositoryScopeLog, "Unknown folder type {}", EnumeratorName(folder.folder_type()));
                return false;
        }
    };
    // The full list is fetched on every call and the first match wins. Moving the entry out is
    // fine because the list is a temporary owned by the loop.
    for (auto& candidate : FindAll()) {
        if (matches(candidate)) return std::move(candidate);
    }
    return std::nullopt;
}

bool RepositoryScope::HealthCheckIsSupported(common::Guid repositoryId) {
    // A repository supports health checks when the REST scope names at least one supported check
    // type for it.
    return !repositories_->GetSupportedHealthCheckTypes(ConvertGuidToBackup(repositoryId)).empty();
}

pb::BackupRepositoryInfo RepositoryScope::Create(const pb::BackupRepositoryInfo& repository) {
    // The caller gets the record the REST scope returns, converted back, not its own input.
    return ConvertBackupRepositoryInfoFromBackup(
        *repositories_->Create(*ConvertBackupRepositoryInfoToBackup(repository)));
}

pb::BackupRepositoryInfo RepositoryScope::Update(const pb::BackupRepositoryInfo& repository) {
    return ConvertBackupRepositoryInfoFromBackup(
        *repositories_->Update(*ConvertBackupRepositoryInfoToBackup(repository)));
}

void RepositoryScope::Delete(common::Guid repositoryId) {
    repositories_->DeleteWithBackupsFromDb(ConvertGuidToBackup(repositoryId));
}

}  // namespace velmora::backup_client
