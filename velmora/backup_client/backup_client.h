#pragma once

#include <memory>

#include "backup_client/events.h"
#include "backup_client/rest_client_wrapper.h"
#include "common/types/guid.h"
#include "communication/contracts/contract_scopes.h"

namespace velmora::backup_client {

// The backup-agent side of the service: the REST session and the objects that serve the
// seven contracts on it.
class BackupClient {
public:
    // Reads the read-only setting from the environment and requests ownership.
    explicit BackupClient(EventHandler handler);
    BackupClient(EventHandler handler, bool requestOwnership, bool readOnly);
    ~BackupClient();

    BackupClient(const BackupClient&) = delete;
    BackupClient& operator=(const BackupClient&) = delete;

    void SendKeepAlive();
    void ShutdownEventReceived();
    common::Guid GetSessionId();

    const communication::contracts::ContractScopes& GetContractScopes() const noexcept { return scopes_; }

private:
    std::shared_ptr<RestClientWrapper> wrapper_;
    communication::contracts::ContractScopes scopes_;
};

// Read-only ownership is asked for only when "QUORLIN_ADAPTER_READONLY_MODE " (the name
// ends in a blank, as the management agent sets it) is exactly "on".
bool ReadOnlyModeFromEnvironment();

}  // namespace velmora::backup_client
