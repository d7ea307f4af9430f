#pragma once

#include <atomic>
#include <memory>
#include <string>

#include "agentclientlib/RestClient.h"
#include "backup_client/events.h"

namespace velmora::backup_client {

// The name this service holds the backup agent's ownership under.
inline constexpr const char* kOwnerName = "Management Agent";

// The service's REST session with the backup agent: creates the REST client, logs in,
// subscribes the event relay, requests ownership, keeps the session alive, re-establishes
// it when needed and logs out when destroyed.
class RestClientWrapper {
public:
    RestClientWrapper(bool requestOwnership, bool readOnly, EventHandler handler);
    ~RestClientWrapper();

    RestClientWrapper(const RestClientWrapper&) = delete;
    RestClientWrapper& operator=(const RestClientWrapper&) = delete;

    // Checks (and if needed re-establishes) the session, then keeps it alive; a failure is
    // logged and followed by a new login. Never throws.
    void SendKeepAlive();
    // The event stream has ended: no further keep-alives, reconnects or relogins.
    void ShutdownEventReceived();

    // Each of these checks the session first (reconnecting when the check fails) and throws
    // BackupClientNotAvailableException when it cannot be re-established.
    std::string GetSessionId();
    std::shared_ptr<agentclientlib::CRestBackupRepositoryScope> GetBackupRepositoryScope();
    std::shared_ptr<agentclientlib::CRestBackupJobScope> GetBackupJobScope();
    std::shared_ptr<agentclientlib::CRestBackupScope> GetBackupScope();
    std::shared_ptr<agentclientlib::CRestPointScope> GetPointScope();
    std::shared_ptr<agentclientlib::CRestProductScope> GetProductScope();
    std::shared_ptr<agentclientlib::CRestOibScope> GetOibScope();
    std::shared_ptr<agentclientlib::CRestOwnershipScope> GetOwnershipScope();
    std::shared_ptr<agentclientlib::CRestBackupServerScope> GetBackupServerScope();
    std::shared_ptr<agentclientlib::CRestNimbrelScope> GetNimbrelScope();
    std::shared_ptr<agentclientlib::CRestJobSessionScope> GetJobSessionScope();
    std::shared_ptr<agentclientlib::CRestFileLevelRestoreScope> GetFileLevelRestoreScope();
    std::shared_ptr<agentclientlib::CRestSearchScope> GetSearchScope();

private:
    void CreateClient();
    bool CheckConnected();
    void Reconnect();
    void ReconnectIfNeeded();
    void TryRelogin();

    std::unique_ptr<agentclientlib::CRestClient> client_;
    std::shared_ptr<RestEventProcessor> eventProcessor_;
    std::atomic<bool> cancelled_{false};
};

}  // namespace velmora::backup_client
