/*
 * Adapts the backup agent's backup-server REST scope to the IBackupServerScope contract. Each call
 * converts identifiers and records between the contract's protobuf types and the REST library's
 * types, then forwards to the one REST scope held since construction. Name lookup is built on
 * FindAll, and the main flag on Find plus Update, rather than on REST calls of their own.
 */
#include "backup_client/scopes/backup_server_scope.h"

#include "backup_client/converters/common_converters.h"
#include "backup_client/converters/server_converters.h"
#include "common/logger.h"
#include "common/string.h"

namespace velmora::backup_client {

namespace {

namespace pb = agent::DTO::Backup;

const common::LogCategory kBackupServerScopeLog("BackupClient_BackupServerScope");

}  // namespace

BackupServerScope::BackupServerScope(const std::shared_ptr<agentclientlib::CRestBackupServerScope>& servers)
    : servers_(servers) {}

BackupServerScope::~BackupServerScope() = default;

std::vector<pb::BackupServerInfo> BackupServerScope::FindAll() {
    return ConvertList(servers_->FindAll(), "backup server", ConvertBackupServerInfoFromBackup);
}

std::optional<pb::BackupServerInfo> BackupServerScope::FindById(common::Guid serverId) {
    return ConvertOptional(servers_->Find(ConvertGuidToBackup(serverId)), ConvertBackupServerInfoFromBackup);
}

std::optional<pb::BackupServerInfo> BackupServerScope::FindByName(const std::string& name) {
    // Fetches and converts the whole list on every call and returns the first match. The range-for
    // keeps the temporary vector alive, so an element can be moved out before returning.
    for (auto& server : FindAll()) {
        if (common::string::Equals(server.name(), name, true)) return std::move(server);
    }
    return std::nullopt;
}

void BackupServerScope::Resync(common::Guid serverId) { servers_->Resync(ConvertGuidToBackup(serverId)); }

pb::BackupServerInfo BackupServerScope::Create(const pb::BackupServerInfo& server) {
    // A JSON null answer fails in the REST scope: the record returned is never empty.
    return ConvertBackupServerInfoFromBackup(*servers_->Create(ConvertBackupServerInfoToBackup(server)));
}

void BackupServerScope::Update(const pb::BackupServerInfo& server) {
    servers_->Update(ConvertBackupServerInfoToBackup(server));
}

void BackupServerScope::SetMainHaskorFlag(common::Guid serverId, bool isMain) {
    // Read-modify-write: the stored record is fetched, one flag is changed and the whole record is
    // sent back. isMain true clears isOnlyForRestore; isMain false sets it.
    const auto server = servers_->Find(ConvertGuidToBackup(serverId));
    if (!server) {
        COMMON_LOG_INFO(kBackupServerScopeLog, "HASKOR server with id {} was not found", serverId.ToString());
        return;
    }
    server->isOnlyForRestore = !isMain;
    servers_->Update(server);
}

// The REST scope's answer is returned unchanged.
bool BackupServerScope::TryDelete(common::Guid serverId) { return servers_->TryDelete(ConvertGuidToBackup(serverId)); }

}  // namespace velmora::backup_client
