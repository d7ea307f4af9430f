/*
 * Declares the client object for one REST connection to the backup agent. It holds the login state
 * and every scope, internal and public, as shared_ptr members. The session calls (Login,
 * KeepAlive, Logout, Reconnect) and the scope getters all work on these members. Callers receive
 * scopes as shared_ptr copies, and the session ID as a reference into the stored login record.
 */
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "agentclientlib/detail/RestClientData.h"
#include "agentclientlib/log/Logger.h"
#include "agentclientlib/types/RestConnectionInfo.h"
#include "agentclientlib/types/RestLoginInfo.h"

namespace agentclientlib {

namespace internal {
// These two scopes live in the internal namespace, and no public getter hands them out, so only
// the client's own members can reach them.
class CRestLoginScope;
class CRestServerInfoScope;
}  // namespace internal

// Forward declarations are enough here because the header only names the scope types inside
// shared_ptr. Callers need the scope's own header before they use what a getter returns.
class CRestEnumsScope;
class CRestStructsScope;
class CRestEventsScope;
class CRestBackupRepositoryScope;
class CRestBackupJobScope;
class CRestBackupScope;
class CRestPointScope;
class CRestProductScope;
class CRestOibScope;
class CRestOwnershipScope;
class CRestAgentManagementScope;
class CRestBackupServerScope;
class CRestNimbrelScope;
class CRestConfigScope;
class CRestJobSessionScope;
class CRestObjectStorageScope;
class CRestFileLevelRestoreScope;
class CRestSearchScope;

// One connection to the backup agent's REST API at 127.0.0.1 on the given port: the
// shared client state, every REST scope (built once, handed out by the getters) and the
// session operations. Not copyable. Destroyed from one of its own performers (on its
// event-listener thread), it does not wait for that thread: the listener ends on its own.
class CRestClient {
public:
    CRestClient(const SRestConnectionInfo& connectionInfo, std::uint16_t port, std::shared_ptr<ILogWriter> logWriter);
    ~CRestClient();
    CRestClient(const CRestClient&) = delete;
    CRestClient& operator=(const CRestClient&) = delete;

    void CheckConnected();
    const SRestLoginInfo& Login();
    const SRestLoginInfo& Login(const std::string& existingSessionId);
    // Returns a reference to the authSessionId field of m_loginInfo rather than a copy. It stays
    // valid only while this client exists, and it reads whatever that field holds at the moment of
    // use.
    const std::string& GetSessionId() const noexcept { return m_loginInfo.authSessionId; }
    void KeepAlive();
    void Logout();
    void SetAutoLogout(bool enabled);
    // Keeps the session when the backup agent still accepts it (else opens a new one),
    // then reconnects the event listener.
    void Reconnect();
    std::string GetServerHostname();

    // Static, so it can be called without constructing a client or opening any connection.
    static std::string GetVersion();

    // Each getter returns a copy of the stored shared_ptr, adding shared ownership, rather than
    // building a new scope. A caller holding the result keeps that scope object alive even after
    // the client is gone.
    std::shared_ptr<CRestEnumsScope> GetEnumsScope() const { return m_enumsScope; }
    std::shared_ptr<CRestStructsScope> GetStructsScope() const { return m_structsScope; }
    std::shared_ptr<CRestEventsScope> GetEventsScope() const { return m_eventsScope; }
    std::shared_ptr<CRestBackupRepositoryScope> GetBackupRepositoryScope() const { return m_backupRepositoryScope; }
    std::shared_ptr<CRestBackupJobScope> GetBackupJobScope() const { return m_backupJobScope; }
    std::shared_ptr<CRestBackupScope> GetBackupScope() const { return m_backupScope; }
    std::shared_ptr<CRestPointScope> GetPointScope() const { return m_pointScope; }
    std::shared_ptr<CRestProductScope> GetProductScope() const { return m_productScope; }
    std::shared_ptr<CRestOibScope> GetOibScope() const { return m_oibScope; }
    std::shared_ptr<CRestOwnershipScope> GetOwnershipScope() const { return m_ownershipScope; }
    std::shared_ptr<CRestAgentManagementScope> GetAgentManagementScope() const { return m_agentManagementScope; }
    std::shared_ptr<CRestBackupServerScope> GetBackupServerScope() const { return m_backupServerScope; }
    std::shared_ptr<CRestNimbrelScope> GetNimbrelScope() const { return m_nimbrelScope; }
    std::shared_ptr<CRestConfigScope> GetConfigScope() const { return m_configScope; }
    std::shared_ptr<CRestJobSessionScope> GetJobSessionScope() const { return m_jobSessionScope; }
    std::shared_ptr<CRestObjectStorageScope> GetObjectStorageScope() const { return m_objectStorageScope; }
    std::shared_ptr<CRestFileLevelRestoreScope> GetFileLevelRestoreScope() const { return m_fileLevelRestoreScope; }
    std::shared_ptr<CRestSearchScope> GetSearchScope() const { return m_searchScope; }

private:
    void InitOatpp();
    void DestroyOatpp();
    void RestoreSession();

    std::shared_ptr<internal::CRestClientData> m_clientData;
    // Backs GetSessionId, which reads its authSessionId field directly.
    SRestLoginInfo m_loginInfo;
    // Held beside the public scopes but never returned by any getter.
    std::shared_ptr<internal::CRestLoginScope> m_loginScope;
    std::shared_ptr<internal::CRestServerInfoScope> m_serverInfoScope;
    // There are exactly eighteen public scope fields, and each one backs the one getter of the
    // same name above. A scope added here needs its forward declaration and a getter as well.
    std::shared_ptr<CRestEnumsScope> m_enumsScope;
    std::shared_ptr<CRestStructsScope> m_structsScope;
    std::shared_ptr<CRestEventsScope> m_eventsScope;
    std::shared_ptr<CRestBackupRepositoryScope> m_backupRepositoryScope;
    std::shared_ptr<CRestBackupJobScope> m_backupJobScope;
    std::shared_ptr<CRestBackupScope> m_backupScope;
    std::shared_ptr<CRestPointScope> m_pointScope;
    std::shared_ptr<CRestProductScope> m_productScope;
    std::shared_ptr<CRestOibScope> m_oibScope;
    std::shared_ptr<CRestOwnershipScope> m_ownershipScope;
    std::shared_ptr<CRestAgentManagementScope> m_agentManagementScope;
    std::shared_ptr<CRestBackupServerScope> m_backupServerScope;
    std::shared_ptr<CRestNimbrelScope> m_nimbrelScope;
    std::shared_ptr<CRestConfigScope> m_configScope;
    std::shared_ptr<CRestJobSessionScope> m_jobSessionScope;
    std::shared_ptr<CRestObjectStorageScope> m_objectStorageScope;
    std::shared_ptr<CRestFileLevelRestoreScope> m_fileLevelRestoreScope;
    std::shared_ptr<CRestSearchScope> m_searchScope;
    // Starts false; SetAutoLogout is the only member declared to change it.
    bool m_autoLogout = false;
};

}  // namespace agentclientlib
