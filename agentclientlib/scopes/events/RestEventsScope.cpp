#include "agentclientlib/scopes/events/RestEventsScope.h"

#include "agentclientlib/exc/RestExceptions.h"
#include "scopes/events/EventListenerManager.h"

namespace agentclientlib {

CRestEventsScope::CRestEventsScope(std::shared_ptr<internal::CRestClientData> clientData)
    : CRestScope(std::move(clientData)) {}

CRestEventsScope::~CRestEventsScope() {
    // No lock here: nobody else can hold this scope while its destructor runs, and the
    // destructor may run on the listener thread in the middle of a dispatch (the client
    // dropped from a performer), where taking the scope's mutex would invert the lock
    // order. Releasing the last reference stops the listener for good.
    m_listenerManager.reset();
}

void CRestEventsScope::AddEventPerformer(const CRestEventPerformer::Ptr& performer) {
    try {
        std::lock_guard lock(m_mutex);
        if (!m_listenerManager) {
            // A manager whose first start failed stays: later registrations fail with
            // its error until a reconnection connects it.
            m_listenerManager = std::make_shared<internal::CEventListenerManager>(GetClientData());
            m_listenerManager->ConnectAndStart();
        }
        performer->SetLogger(GetLoggerPtr());
        m_listenerManager->AddEventPerformer(performer);
        performer->SetListenerManager(m_listenerManager);
    } catch (const std::exception& e) {
        AGENTCLIENTLIB_RETHROW_WITH_TRACE(e, "Failed to add event performer");
    }
}

void CRestEventsScope::ReconnectEventListener() {
    std::lock_guard lock(m_mutex);
    if (m_listenerManager) {
        try {
            m_listenerManager->Stop(false);
        } catch (const std::exception& e) {
            GetLogger().LogErrorWithException("Failed to stop event listener manager during reconnect.", e);
        }
    }
    try {
        if (!m_listenerManager) m_listenerManager = std::make_shared<internal::CEventListenerManager>(GetClientData());
        m_listenerManager->ConnectAndStart();
    } catch (const std::exception& e) {
        AGENTCLIENTLIB_RETHROW_WITH_TRACE(e, "Failed to reconnect event listener manager.");
    }
}

}  // namespace agentclientlib
