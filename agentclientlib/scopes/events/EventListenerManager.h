#pragma once

#include <chrono>
#include <memory>
#include <string>

#include "agentclientlib/detail/RestClientData.h"
#include "agentclientlib/scopes/events/RestEvent.h"
#include "agentclientlib/types/Uuid.h"
#include "internal/dto/DtoMapping.h"
#include "scopes/events/EventDtos.h"

namespace agentclientlib {
class CRestEventPerformer;
}

namespace agentclientlib::internal {

// Keeps one client's connection to the event stream "/events/ws": subscribes while
// performers are registered, reads events on a listener thread of its own and hands
// each to the performers whose filter matches.
//
// Locks, always in this order: the events scope's mutex, the registry, the socket.
// The registry is recursive so that a performer released on the listener thread during
// a dispatch can still unregister. Everything the listener thread touches lives in a
// shared state that the thread keeps alive itself, so the manager (or the client that
// owns it) may be destroyed on that thread: the thread is then detached, not joined.
class CEventListenerManager {
public:
    static constexpr const char* kSocketShutdownEventType = "com.zandrel.Agent.SocketShutdown";
    static constexpr const char* kEventsPath = "/events/ws";

    explicit CEventListenerManager(std::shared_ptr<CRestClientData> clientData);
    ~CEventListenerManager();
    CEventListenerManager(const CEventListenerManager&) = delete;
    CEventListenerManager& operator=(const CEventListenerManager&) = delete;

    // Connects, starts the listener thread and subscribes when performers are registered.
    void ConnectAndStart();
    // Closes the event connection and waits for the listener thread; a server that does
    // not answer the close within the close time-out has its connection dropped.
    // finalStop: the stream ends for good, so the performers get the shutdown event; a
    // stop before a reconnection passes false.
    void Stop(bool finalStop = true);

    void AddEventPerformer(const std::shared_ptr<CRestEventPerformer>& performer);
    void RemoveEventPerformer(const CUuid& id, const std::string& eventType);
    void OnEventArrived(const CRestEvent::Ptr& event);

    void SendCommand(dto::EEventSubscriberCmdTypeDto type, const dto::String& paramsPayloadStr);
    void SubscribeAll();
    void UnsubscribeAll();
    void SubscribeConcrete(const std::string& eventType);
    void UnsubscribeConcrete(const std::string& eventType);

private:
    struct SState;
    struct SConnection;
    static void ListenerThread(std::shared_ptr<SState> state, std::shared_ptr<SConnection> connection);

    std::shared_ptr<SState> m_state;
};

}  // namespace agentclientlib::internal
