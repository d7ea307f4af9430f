/*
 * Owns one REST session with the backup agent for the life of the object. The constructor creates
 * the client, logs in, registers the event processor and can request ownership. The destructor
 * logs out. Each public getter first runs ReconnectIfNeeded, which holds a process-wide mutex,
 * checks the session, reconnects when the check throws, and turns a failed reconnect into
 * BackupClientNotAvailableException. SendKeepAlive adds a second fallback: a fresh login, then a
 * reconnect. ShutdownEventReceived sets the cancelled flag, which makes Reconnect, TryRelogin and
 * SendKeepAlive return without contacting the agent.
 */
#include "backup_client/rest_client_wrapper.h"

#include <cstdint>
#include <exception>
#include <mutex>
#include <utility>

#include "agentclientlib/scopes/events/RestEventsScope.h"
#include "agentclientlib/scopes/ownership/RestOwnershipScope.h"
#include "agentclientlib/types/RestConnectionInfo.h"
#include "backup_client/backup_client_exceptions.h"
#include "backup_client/backup_log_writer.h"
#include "common/logger.h"
#include "common/types/guid.h"
#include "project_common/backup_client_types.h"

namespace velmora::backup_client {

namespace {

const common::LogCategory kRestClientWrapperLog("RestClientWrapper");

// Port handed to the REST client constructor together with the connection info.
constexpr std::uint16_t kBackupAgentPort = 10808;
// Identifies this service to the backup agent when it opens a session.
constexpr const char* kClientId = "6f3c2a9e-5b1d-4e7a-9c2f-8d4b1e0a7c35";

// One check-and-reconnect at a time in the whole process: two wrappers (during a rebuild)
// must not restore the same backup agent's session side by side.
std::mutex& ReconnectMutex() {
    // A function-local static is created once, on first call, and its initialisation is
    // thread-safe, so every wrapper in the process locks this same mutex.
    static std::mutex mutex;
    return mutex;
}

}  // namespace

RestClientWrapper::RestClientWrapper(bool requestOwnership, bool readOnly, EventHandler handler)
    : eventProcessor_(std::make_shared<RestEventProcessor>(std::move(handler))) {
    // The client must exist before the ownership request, because the ownership scope is taken
    // from it. A throw from CreateClient or Request leaves the constructor, and the destructor
    // body, with its Logout, does not run for that object.
    CreateClient();
    if (requestOwnership) {
        const auto ownership = client_->GetOwnershipScope();
        COMMON_LOG_INFO(kRestClientWrapperLog, "Request ownership with {} mode", readOnly ? "readonly" : "full");
        // readOnly selects the read-only mode; otherwise the mode is left as NotSet.
        ownership->Request(
            kOwnerName,
            readOnly ? agentclientlib::EOwnershipMode::TOLVEX_ReadOnly : agentclientlib::EOwnershipMode::NotSet, true);
    }
    COMMON_LOG_INFO(kRestClientWrapperLog, "Connected to backup");
}

RestClientWrapper::~RestClientWrapper() {
    {
        // The trace scope and the logout sit in an inner block, so the trace ends before the
        // members are released below.
        COMMON_TRACE_SCOPE(kRestClientWrapperLog);
        if (client_) {
            COMMON_LOG_INFO(kRestClientWrapperLog, "RestClient logout");
            // A failed logout is logged and swallowed, so no exception leaves the destructor.
            try {
                client_->Logout();
            } catch (const std::exception& e) {
                COMMON_LOG_WARNING(kRestClientWrapperLog, "Failed to perform rest client logout: {}", e.what());
            }
        }
    }
    // The wrapper's own reference to the event processor is dropped first, then the client is
    // destroyed.
    eventProcessor_.reset();
    client_.reset();
}

void RestClientWrapper::CreateClient() {
    COMMON_TRACE_SCOPE(kRestClientWrapperLog);
    agentclientlib::SRestConnectionInfo connectionInfo;
    connectionInfo.ownershipType = agentclientlib::EOwnershipType::TOLVEX;
    // The fixed client id string is parsed into the common GUID type and then converted to the
    // library's CUuid.
    connectionInfo.clientId = project_common::ConvertMAGuidTo<agentclientlib::CUuid>(
        common::types::ConvertMAGuidFrom<std::string>(kClientId));
    auto logWriter = std::make_shared<BackupLogWriter>();
    client_ = std::make_unique<agentclientlib::CRestClient>(connectionInfo, kBackupAgentPort, std::move(logWriter));

    // Login runs before the event processor is registered, so a failed login throws before any
    // subscription. Binding by const reference also covers a returned temporary, whose life is
    // extended.
    const agentclientlib::SRestLoginInfo& login = client_->Login();
    COMMON_LOG_INFO(kRestClientWrapperLog, "Login creating new session id {}, timeout: {} minutes", login.authSessionId,
                    login.timeoutMinutes);

    COMMON_LOG_INFO(kRestClientWrapperLog, "Set event processor");
    // eventProcessor_ is built in the initialiser list, before the constructor body calls
    // CreateClient, so it is never null here.
    client_->GetEventsScope()->AddEventPerformer(eventProcessor_);
    COMMON_LOG_INFO(kRestClientWrapperLog, "Event processor was set");
}

bool RestClientWrapper::CheckConnected() {
    try {
        // Any std::exception from the library's check counts as a lost connection: it is logged
        // and false is returned instead.
        client_->CheckConnected();
        return true;
    } catch (const std::exception& e) {
        COMMON_LOG_ERROR(kRestClientWrapperLog, "CheckConnected failed whith error: {}", e.what());
        return false;
    }
}

void RestClientWrapper::Reconnect() {
    // After ShutdownEventReceived this returns without reconnecting and without throwing, so
    // ReconnectIfNeeded then lets callers go on with the current client.
    if (cancelled_.load()) {
        COMMON_LOG_INFO(kRestClientWrapperLog, "Reconnecting canceled");
        return;
    }
    COMMON_LOG_INFO(kRestClientWrapperLog, "Reconnecting");
    client_->Reconnect();
    COMMON_LOG_INFO(kRestClientWrapperLog, "Backup agent client was reconnected");
}

void RestClientWrapper::ReconnectIfNeeded() {
    // The lock covers both the check and the reconnect, so a second caller waiting here runs its
    // own check only after the first caller's reconnect has finished.
    const std::lock_guard lock(ReconnectMutex());
    if (CheckConnected()) {
        return;
    }
    try {
        Reconnect();
    } catch (const std::exception& e) {
        COMMON_LOG_ERROR(kRestClientWrapperLog, "Reconnect failed whith error: {}", e.what());
        // Callers see only this exception; the library's message survives only in the log line
        // above.
        throw BackupClientNotAvailableException();
    }
}

void RestClientWrapper::TryRelogin() {
    if (cancelled_.load()) {
        COMMON_LOG_INFO(kRestClientWrapperLog, "Relogin canceled");
        return;
    }
    try {
        COMMON_LOG_INFO(kRestClientWrapperLog, "Perform relogin");
        // The login result is not kept. A std::exception from it falls through to one reconnect
        // attempt below.
        client_->Login();
    } catch (const std::exception& e) {
        COMMON_LOG_ERROR(kRestClientWrapperLog, "Failed to relogin: {}", e.what());
        try {
            Reconnect();
        } catch (const std::exception& reconnectError) {
            // The next keep-alive period tries again.
            COMMON_LOG_ERROR(kRestClientWrapperLog, "Reconnect failed whith error: {}", reconnectError.what());
        }
    }
}

void RestClientWrapper::SendKeepAlive() {
    COMMON_TRACE_SCOPE(kRestClientWrapperLog);
    if (cancelled_.load()) {
        COMMON_LOG_INFO(kRestClientWrapperLog, "Send keep alive canceled");
        return;
    }
    try {
        // Any std::exception from the session check, the reconnect or the keep-alive itself is
        // handled below by a relogin.
        ReconnectIfNeeded();
        client_->KeepAlive();
    } catch (const std::exception& e) {
        COMMON_LOG_ERROR(kRestClientWrapperLog, "Keepalive failed: {}\nTrying to login.", e.what());
        TryRelogin();
    }
}

void RestClientWrapper::ShutdownEventReceived() {
    COMMON_LOG_INFO(kRestClientWrapperLog, "Shutdown event received");
    // Sets the flag tested by Reconnect, TryRelogin and SendKeepAlive; the earlier value returned
    // by exchange is ignored. A call that has already passed its check still completes.
    cancelled_.exchange(true);
}

std::string RestClientWrapper::GetSessionId() {
    // A reconnect may happen first, so the id is read only after it.
    ReconnectIfNeeded();
    return client_->GetSessionId();
}

// Defines Get<Scope>() for one scope name. The name is token-pasted into both the return type
// CRest<Scope> and the client method Get<Scope>, and the session is checked first, as in
// GetSessionId.
#define VELMORA_REST_SCOPE_GETTER(Scope)                                            \
    std::shared_ptr<agentclientlib::CRest##Scope> RestClientWrapper::Get##Scope() { \
        ReconnectIfNeeded();                                                        \
        return client_->Get##Scope();                                               \
    }

// Twelve getters, one per scope declared in the header; the #undef below keeps the macro out of
// any later code.
VELMORA_REST_SCOPE_GETTER(BackupRepositoryScope)
VELMORA_REST_SCOPE_GETTER(BackupJobScope)
VELMORA_REST_SCOPE_GETTER(BackupScope)
VELMORA_REST_SCOPE_GETTER(PointScope)
VELMORA_REST_SCOPE_GETTER(ProductScope)
VELMORA_REST_SCOPE_GETTER(OibScope)
VELMORA_REST_SCOPE_GETTER(OwnershipScope)
VELMORA_REST_SCOPE_GETTER(BackupServerScope)
VELMORA_REST_SCOPE_GETTER(NimbrelScope)
VELMORA_REST_SCOPE_GETTER(JobSessionScope)
VELMORA_REST_SCOPE_GETTER(FileLevelRestoreScope)
VELMORA_REST_SCOPE_GETTER(SearchScope)

#undef VELMORA_REST_SCOPE_GETTER

}  // namespace velmora::backup_client
