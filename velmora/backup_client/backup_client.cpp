#include "backup_client/backup_client.h"

#include <cstdlib>
#include <cstring>
#include <utility>

#include "agentclientlib/types/Uuid.h"
#include "backup_client/scopes/flr_scope.h"
#include "common/logger.h"
#include "project_common/backup_client_types.h"

namespace velmora::backup_client {

namespace {

const common::LogCategory kLog("BackupClient");

// The management agent stores the variable under this name, final blank included.
constexpr const char* kReadOnlyVariable = "QUORLIN_ADAPTER_READONLY_MODE ";

}  // namespace

bool ReadOnlyModeFromEnvironment() {
  const char* value = std::getenv(kReadOnlyVariable);
  return value != nullptr && std::strcmp(value, "on") == 0;
}

BackupClient::BackupClient(EventHandler handler)
    : BackupClient(std::move(handler), true, ReadOnlyModeFromEnvironment()) {}

BackupClient::BackupClient(EventHandler handler, bool requestOwnership, bool readOnly)
    : wrapper_(std::make_shared<RestClientWrapper>(requestOwnership, readOnly, std::move(handler))) {
  // Every getter checks the session (and reconnects when needed) before it hands out its
  // REST scope, in the order the scope objects are built. Until those scope objects exist,
  // the contracts are served by placeholders that answer "Not implemented yet".
  wrapper_->GetBackupServerScope();
  wrapper_->GetNimbrelScope();
  const auto searchScope = wrapper_->GetSearchScope();
  const auto fileLevelRestoreScope = wrapper_->GetFileLevelRestoreScope();
  wrapper_->GetBackupJobScope();
  wrapper_->GetJobSessionScope();
  wrapper_->GetProductScope();
  wrapper_->GetPointScope();
  wrapper_->GetOwnershipScope();
  wrapper_->GetOibScope();
  wrapper_->GetBackupScope();
  wrapper_->GetBackupRepositoryScope();
  scopes_ = communication::contracts::MakeNotImplementedScopes();
  scopes_.flr = std::make_shared<FlrScope>(fileLevelRestoreScope, searchScope);
  COMMON_LOG_INFO(kLog, "BackupClient created");
}

BackupClient::~BackupClient() {
  COMMON_TRACE_SCOPE(kLog);
}

void BackupClient::SendKeepAlive() {
  COMMON_LOG_INFO(kLog, "Send keep alive");
  wrapper_->SendKeepAlive();
}

void BackupClient::ShutdownEventReceived() { wrapper_->ShutdownEventReceived(); }

common::Guid BackupClient::GetSessionId() {
  COMMON_TRACE_SCOPE(kLog);
  return common::types::ConvertMAGuidFrom<agentclientlib::CUuid>(
      agentclientlib::CUuid::FromStr(wrapper_->GetSessionId()));
}

}  // namespace velmora::backup_client
