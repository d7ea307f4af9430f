#pragma once

#include <memory>
#include <mutex>

#include "agentclientlib/scopes/RestScope.h"
#include "agentclientlib/scopes/events/RestEventPerformer.h"

namespace agentclientlib {

namespace internal {
class CEventListenerManager;
}

// Registers performers and owns the client's event listener, which it starts with the
// first registration and restarts when the client reconnects.
class CRestEventsScope : public CRestScope {
public:
    explicit CRestEventsScope(std::shared_ptr<internal::CRestClientData> clientData);
    ~CRestEventsScope() override;

    void AddEventPerformer(const CRestEventPerformer::Ptr& performer);
    // Drops the event connection and opens a new one, subscribing with the current token
    // when performers are registered. Not an end of the event stream: performers get no
    // shutdown event for it.
    void ReconnectEventListener();

private:
    std::mutex m_mutex;
    std::shared_ptr<internal::CEventListenerManager> m_listenerManager;
};

}  // namespace agentclientlib
