/*
 * Links a performer to the listener manager that dispatches to it. Each performer gets a fresh id,
 * and the manager is held as a weak reference. Unsubscribe, which the destructor calls, removes
 * the registration through that manager. m_mutex guards only the logger and manager pointers and
 * is released before RemoveEventPerformer runs.
 */
#include "agentclientlib/scopes/events/RestEventPerformer.h"

#include <stdexcept>

#include "agentclientlib/exc/RestExceptions.h"
#include "scopes/events/EventListenerManager.h"

namespace agentclientlib {

CRestEventPerformer::CRestEventPerformer(const std::string& eventType)
    : m_id(CUuid::Generate()),
      m_eventType(eventType) {}

CRestEventPerformer::~CRestEventPerformer() {
    try {
        Unsubscribe();
    } catch (const std::exception& e) {
        std::shared_ptr<CLogger> logger;
        {
            std::lock_guard lock(m_mutex);
            logger = m_logger;
        }
        // Errors are logged only when a logger was set; nothing is thrown from the destructor.
        if (logger) logger->LogErrorWithException("Failed to destroy RestEventPerformer [" + m_id.ToStr() + "]", e);
    }
}

void CRestEventPerformer::SetLogger(const std::shared_ptr<CLogger>& logger) {
    std::lock_guard lock(m_mutex);
    m_logger = logger;
}

void CRestEventPerformer::SetListenerManager(const std::shared_ptr<internal::CEventListenerManager>& manager) {
    std::lock_guard lock(m_mutex);
    // One live manager at a time; once that manager is gone, expired() lets a new one be set.
    if (!m_listenerManager.expired()) throw std::runtime_error("Event performer is already set.");
    m_listenerManager = manager;
}

bool CRestEventPerformer::IsListenerManagerSet() const {
    std::lock_guard lock(m_mutex);
    return !m_listenerManager.expired();
}

void CRestEventPerformer::Unsubscribe() {
    try {
        std::shared_ptr<internal::CEventListenerManager> manager;
        {
            std::lock_guard lock(m_mutex);
            manager = m_listenerManager.lock();
        }
        // A manager never set or already destroyed leaves nothing to remove.
        if (!manager) return;
        manager->RemoveEventPerformer(m_id, m_eventType);
        std::lock_guard lock(m_mutex);
        // Cleared only after removal succeeded; on failure the pointer stays, so a later
        // Unsubscribe tries again.
        m_listenerManager.reset();
    } catch (const std::exception& e) {
        AGENTCLIENTLIB_RETHROW_WITH_TRACE(e, "Failed to unsubscribe event performer [" + m_id.ToStr() + "]");
    }
}

}  // namespace agentclientlib
