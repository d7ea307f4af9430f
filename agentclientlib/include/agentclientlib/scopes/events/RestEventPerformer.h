#pragma once

#include <memory>
#include <mutex>
#include <string>

#include "agentclientlib/log/Logger.h"
#include "agentclientlib/scopes/events/RestEvent.h"
#include "agentclientlib/types/Uuid.h"

namespace agentclientlib {

namespace internal {
class CEventListenerManager;
}

// Base of whatever wants the backup agent's events. A performer receives the events
// of one type (or all, with the empty filter) from the moment the events scope
// registers it until it unsubscribes or is destroyed.
//
// OnEvent runs on the client's listener thread, one event at a time, in arrival order.
// The synthetic "com.zandrel.Agent.SocketShutdown" event arrives once when the event
// stream ends for good. From within OnEvent a performer must not register performers,
// reconnect the listener, or destroy the events scope or its client.
class CRestEventPerformer {
public:
    using Ptr = std::shared_ptr<CRestEventPerformer>;

    virtual ~CRestEventPerformer();
    CRestEventPerformer(const CRestEventPerformer&) = delete;
    CRestEventPerformer& operator=(const CRestEventPerformer&) = delete;

    virtual void OnEvent(const CRestEvent::Ptr& event) = 0;

    void SetLogger(const std::shared_ptr<CLogger>& logger);
    // Fails (std::runtime_error) while already linked to a living manager.
    void SetListenerManager(const std::shared_ptr<internal::CEventListenerManager>& manager);
    bool IsListenerManagerSet() const;
    // Leaves the registry; does nothing when not registered.
    void Unsubscribe();

    const CUuid& GetId() const noexcept { return m_id; }
    const std::string& GetEventType() const noexcept { return m_eventType; }

protected:
    explicit CRestEventPerformer(const std::string& eventType);

private:
    mutable std::mutex m_mutex;  // guards the logger and the link
    std::shared_ptr<CLogger> m_logger;
    const CUuid m_id;
    const std::string m_eventType;
    std::weak_ptr<internal::CEventListenerManager> m_listenerManager;
};

}  // namespace agentclientlib
