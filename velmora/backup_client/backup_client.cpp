/*
 * Builds the backup client. A RestClientWrapper holds the REST session, and the constructor wraps
 * each REST scope the wrapper hands out into the contract scope objects gathered in scopes_. The
 * one-argument constructor requests ownership and reads read-only mode from the environment.
 * Keep-alive, shutdown and the session id pass straight to the wrapper.
 */
#include "backup_client/backup_client.h"

#include <cstdlib>
#include <cstring>
#include <utility>

#include "agentclientlib/types/Uuid.h"
#include "backup_client/scopes/backup_server_scope.h"
#include "backup_client/scopes/flr_scope.h"
#include "backup_client/scopes/job_scope.h"
#include "backup_client/scopes/job_session_scope.h"
#include "backup_client/scopes/nimbrel_scope.h"
#include "backup_client/scopes/other_scopes.h"
#include "backup_client/scopes/repository_scope.h"
#include "common/logger.h"
#include "project_common/backup_client_types.h"

namespace velmora::backup_client {

namespace {

const common::LogCategory kBackupClientLog("BackupClient");

// The management agent stores the variable under this name, final blank included.
constexpr const char* kReadOnlyVariable = "QUORLIN_ADAPTER_READONLY_MODE ";

}  // namespace

// Gives false when the variable is unset or holds anything other than exactly "on", for example
// "ON" or "on ".
bool ReadOnlyModeFromEnvironment() {
    const char* value = std::getenv(kReadOnlyVariable);
    return value != nullptr && std::strcmp(value, "on") == 0;
}

BackupClient::BackupClient(EventHandler handler)
    : BackupClient(std::move(handler), true, ReadOnlyModeFromEnvironment()) {}

// wrapper_ is declared before scopes_, so it exists before the body fetches scopes from it.
BackupClient::BackupClient(EventHandler handler, bool requestOwnership, bool readOnly)
    : wrapper_(std::make_shared<RestClientWrapper>(requestOwnership, readOnly, std::move(handler))) {
    // Every getter checks the session (and reconnects when needed) before it hands out its
    // REST scope, in the order the scope objects are built.
    scopes_.backupServer = std::make_shared<BackupServerScope>(wrapper_->GetBackupServerScope());
    scopes_.nimbrel = std::make_shared<NimbrelScope>(wrapper_->GetNimbrelScope());
    // One search scope is fetched and passed to FlrScope together with the file-level restore
    // scope.
    const auto searchScope = wrapper_->GetSearchScope();
    scopes_.flr = std::make_shared<FlrScope>(wrapper_->GetFileLevelRestoreScope(), searchScope);
    scopes_.job = std::make_shared<JobScope>(wrapper_->GetBackupJobScope());
    scopes_.jobSession = std::make_shared<JobSessionScope>(wrapper_->GetJobSessionScope());
    // These getters run in this order, which differs from the argument order OtherScopes takes
    // below. Moving them inline into the call would leave the call order unspecified.
    const auto product = wrapper_->GetProductScope();
    const auto points = wrapper_->GetPointScope();
    const auto ownership = wrapper_->GetOwnershipScope();
    const auto oibs = wrapper_->GetOibScope();
    const auto backups = wrapper_->GetBackupScope();
    scopes_.other = std::make_shared<OtherScopes>(backups, oibs, ownership, points, product);
    scopes_.repository = std::make_shared<RepositoryScope>(wrapper_->GetBackupRepositoryScope());
    COMMON_LOG_INFO(kBackupClientLog, "BackupClient created");
}

BackupClient::~BackupClient() { COMMON_TRACE_SCOPE(kBackupClientLog); }

void BackupClient::SendKeepAlive() {
    COMMON_LOG_INFO(kBackupClientLog, "Send keep alive");
    wrapper_->SendKeepAlive();
}

void BackupClient::ShutdownEventReceived() { wrapper_->ShutdownEventReceived(); }

// The wrapper's session id text is parsed into a CUuid and then converted into the service's Guid.
common::Guid BackupClient::GetSessionId() {
    COMMON_TRACE_SCOPE(kBackupClientLog);
    return common::types::ConvertMAGuidFrom<agentclientlib::CUuid>(
        agentclientlib::CUuid::FromStr(wrapper_->GetSessionId()));
}

}  // namespace velmora::backup_client
