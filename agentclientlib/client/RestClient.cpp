#include "agentclientlib/RestClient.h"

#include <mutex>

#include "agentclientlib/scopes/agentManagement/RestAgentManagementScope.h"
#include "agentclientlib/scopes/backup/RestBackupScope.h"
#include "agentclientlib/scopes/backupJob/RestBackupJobScope.h"
#include "agentclientlib/scopes/backupRepository/RestBackupRepositoryScope.h"
#include "agentclientlib/scopes/backupServer/RestBackupServerScope.h"
#include "agentclientlib/scopes/config/RestConfigScope.h"
#include "agentclientlib/scopes/enums/RestEnumsScope.h"
#include "agentclientlib/scopes/events/RestEventsScope.h"
#include "agentclientlib/scopes/fileLevelRestore/RestFileLevelRestoreScope.h"
#include "agentclientlib/scopes/jobSession/RestJobSessionScope.h"
#include "agentclientlib/scopes/nimbrel/RestNimbrelScope.h"
#include "agentclientlib/scopes/objectStorage/RestObjectStorageScope.h"
#include "agentclientlib/scopes/oib/RestOibScope.h"
#include "agentclientlib/scopes/ownership/RestOwnershipScope.h"
#include "agentclientlib/scopes/point/RestPointScope.h"
#include "agentclientlib/scopes/product/RestProductScope.h"
#include "agentclientlib/scopes/search/RestSearchScope.h"
#include "agentclientlib/scopes/structs/RestStructsScope.h"
#include "scopes/login/RestLoginScope.h"
#include "scopes/serverInfo/RestServerInfoScope.h"
#include "velmora/version.h"

namespace agentclientlib {

namespace {

// The HTTP layer's process-wide set-up is shared by all clients of the process: the
// first one sets it up, the last one releases it.
std::mutex g_environmentMutex;
// Number of clients registered by InitOatpp and not yet released by DestroyOatpp; it is read and
// changed only while g_environmentMutex is held.
int g_environmentClients = 0;

}  // namespace

CRestClient::CRestClient(const SRestConnectionInfo& connectionInfo, std::uint16_t port,
                         std::shared_ptr<ILogWriter> logWriter)
    : m_clientData(
          std::make_shared<internal::CRestClientData>(connectionInfo, "127.0.0.1", port, std::move(logWriter))) {
    CLogger& logger = m_clientData->GetLogger();
    CLogOperation operation(logger, "Creating REST client...");
    // Registered before the try block so that the catch below can release this registration if
    // building any scope throws.
    InitOatpp();
    try {
        logger.LogInfo("Version: " + GetVersion());
        logger.LogInfo("Id: " + connectionInfo.clientId.ToStr());
        logger.LogInfo("Port: " + std::to_string(port));

        m_loginScope = std::make_shared<internal::CRestLoginScope>(m_clientData);
        m_serverInfoScope = std::make_shared<internal::CRestServerInfoScope>(m_clientData);
        m_enumsScope = std::make_shared<CRestEnumsScope>(m_clientData);
        m_structsScope = std::make_shared<CRestStructsScope>(m_clientData);
        m_eventsScope = std::make_shared<CRestEventsScope>(m_clientData);
        m_backupRepositoryScope = std::make_shared<CRestBackupRepositoryScope>(m_clientData);
        m_backupJobScope = std::make_shared<CRestBackupJobScope>(m_clientData);
        m_backupScope = std::make_shared<CRestBackupScope>(m_clientData);
        m_pointScope = std::make_shared<CRestPointScope>(m_clientData);
        m_productScope = std::make_shared<CRestProductScope>(m_clientData);
        m_oibScope = std::make_shared<CRestOibScope>(m_clientData);
        m_ownershipScope = std::make_shared<CRestOwnershipScope>(m_clientData);
        m_agentManagementScope = std::make_shared<CRestAgentManagementScope>(m_clientData);
        m_backupServerScope = std::make_shared<CRestBackupServerScope>(m_clientData);
        m_nimbrelScope = std::make_shared<CRestNimbrelScope>(m_clientData);
        m_configScope = std::make_shared<CRestConfigScope>(m_clientData);
        // Takes the sort-type scope from the enums scope, so the enums scope must be built before
        // this line.
        m_jobSessionScope = std::make_shared<CRestJobSessionScope>(m_clientData, m_enumsScope->GetDbSortTypeScope());
        m_objectStorageScope = std::make_shared<CRestObjectStorageScope>(m_clientData);
        m_fileLevelRestoreScope = std::make_shared<CRestFileLevelRestoreScope>(m_clientData);
        m_searchScope = std::make_shared<CRestSearchScope>(m_clientData);
    } catch (...) {
        // No destructor will run for a client that was never built.
        DestroyOatpp();
        // Rethrows the original exception after the registration is released.
        throw;
    }
    operation.Close();
}

CRestClient::~CRestClient() {
    CLogger& logger = m_clientData->GetLogger();
    try {
        CLogOperation operation(logger, "Destroying REST client...");
        try {
            // Logs out only when SetAutoLogout enabled it and a session id is held; a
            // std::exception from the logout is logged and does not stop the release below.
            if (m_autoLogout && !m_loginInfo.authSessionId.empty()) Logout();
        } catch (const std::exception& e) {
            logger.LogWarningWithException("Failed in ~CRestClient.", e);
        }
        DestroyOatpp();
        operation.Close();
    } catch (const std::exception& e) {
        logger.LogWarningWithException("Failed in ~CRestClient.", e);
    }
}

void CRestClient::InitOatpp() {
    CLogger& logger = m_clientData->GetLogger();
    try {
        std::lock_guard lock(g_environmentMutex);
        // Only the first registered client logs the set-up, and later ones log that it was done
        // before; the count rises in both cases, so three clients leave it at 3.
        if (g_environmentClients == 0) {
            CLogOperation operation(logger, "Initializing oatpp...");
            operation.Close();
        } else {
            logger.LogInfo("oatpp initialized in another (first) client instance");
        }
        ++g_environmentClients;
    } catch (const std::exception& e) {
        logger.LogErrorWithException("Failed to initialize oatpp", e);
    }
}

void CRestClient::DestroyOatpp() {
    CLogger& logger = m_clientData->GetLogger();
    try {
        std::lock_guard lock(g_environmentMutex);
        // A count already at zero stays there, so an unmatched release cannot drive it below zero.
        if (g_environmentClients == 0) return;
        // The post-decrement tests the old value: with 1 the count drops to 0 and this client logs
        // the tear-down; with 3 it drops to 2 and the client only logs that another will do it.
        if (g_environmentClients-- == 1) {
            CLogOperation operation(logger, "Destroying oatpp...");
            operation.Close();
        } else {
            logger.LogInfo("oatpp will destroyed in another (last) client instance");
        }
    } catch (const std::exception& e) {
        logger.LogErrorWithException("Failed to destroy oatpp", e);
    }
}

void CRestClient::CheckConnected() {
    CLogOperation operation(m_clientData->GetLogger(), "Check connected...");
    m_loginScope->CheckConnected();
    operation.Close();
}

const SRestLoginInfo& CRestClient::Login() {
    CLogOperation operation(m_clientData->GetLogger(), "Logging into REST server (new session)...");
    // An empty session id asks the login scope for a new session. The result replaces any earlier
    // login info, and the returned reference points at that stored member, whose content changes
    // on the next Login or Logout.
    m_loginInfo = m_loginScope->Login(std::string());
    operation.Close();
    return m_loginInfo;
}

const SRestLoginInfo& CRestClient::Login(const std::string& existingSessionId) {
    CLogOperation operation(m_clientData->GetLogger(), "Logging into REST server (existing session)...");
    m_loginInfo = m_loginScope->Login(existingSessionId);
    operation.Close();
    return m_loginInfo;
}

void CRestClient::KeepAlive() {
    CLogOperation operation(m_clientData->GetLogger(),
                            "Keep alive REST session [" + m_clientData->GetSessionId() + "]. ");
    m_loginScope->KeepAlive();
    operation.Close();
}

void CRestClient::Logout() {
    CLogOperation operation(m_clientData->GetLogger(), "Logging out from REST server...");
    m_loginScope->Logout();
    // Cleared only after the scope's logout returns; if that throws, the old login info stays, and
    // RestoreSession will still try to keep that session alive.
    m_loginInfo = SRestLoginInfo{};
    operation.Close();
}

void CRestClient::SetAutoLogout(bool enabled) {
    m_autoLogout = enabled;
    m_clientData->GetLogger().LogInfo(std::string("REST client auto logout: ") + (enabled ? "Enabled" : "Disabled"));
}

// Checks the connection first, so an unreachable server fails before any session work. With a
// stored session id it tries KeepAlive; a std::exception there is logged and falls through to a
// new Login, as an empty id does.
void CRestClient::RestoreSession() {
    CheckConnected();
    const std::string sessionId = m_loginInfo.authSessionId;
    if (!sessionId.empty()) {
        try {
            KeepAlive();
            return;
        } catch (const std::exception& e) {
            m_clientData->GetLogger().LogWarningWithException(
                "Failed to continue existing session #[" + sessionId + "].", e);
        }
    }
    Login();
}

void CRestClient::Reconnect() {
    RestoreSession();
    // Runs only if the session was restored, since a throw from RestoreSession skips it.
    m_eventsScope->ReconnectEventListener();
}

std::string CRestClient::GetServerHostname() { return m_serverInfoScope->GetHostname(); }

// Returns the project version constant built into the library, so it needs no server.
std::string CRestClient::GetVersion() { return velmora::version::kProjectVersion; }

}  // namespace agentclientlib
