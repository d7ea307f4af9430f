/*
 * Reads the event stream over a websocket, turns each message into an event and hands it to the
 * registered performers, and sends subscription commands back on the same socket. SState holds
 * everything the listener thread touches. That is the registry, which maps ids to weak performer
 * references and event types to ids, under registryMutex, and the current connection, under
 * socketMutex. ConnectAndStart opens a connection and starts ListenerThread, which reads until the
 * socket ends and then dispatches a shutdown event unless a stop cleared that. Adding the first
 * performer subscribes to everything; removing the last one unsubscribes.
 */
#include "scopes/events/EventListenerManager.h"

#include <atomic>
#include <map>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>
#include <utility>
#include <vector>

#include "agentclientlib/exc/RestExceptions.h"
#include "agentclientlib/log/Logger.h"
#include "agentclientlib/scopes/events/RestEventPerformer.h"
#include "http/WebSocketClient.h"
#include "internal/AnswerTexts.h"
#include "internal/CommonDataConv.h"

namespace agentclientlib::internal {

// Builds a fresh record from the type and every extra-data pair, converting each text. A null DTO
// or a null extra-data map throws std::runtime_error, so OnMessage logs and skips that message.
std::shared_ptr<SEventData> CEventDataConv::FromDto(const dto::Object<dto::CEventDto>& dto) {
    if (!dto) throw std::runtime_error("DTO shouldn't be null.");
    auto data = std::make_shared<SEventData>();
    data->type = CCommonDataConv::FromDtoString(dto->type);
    if (!dto->extraData) throw std::runtime_error("DTO event extra data shouldn't be null.");
    for (const auto& [key, value] : *dto->extraData) data->extraData[key] = CCommonDataConv::FromDtoString(value);
    return data;
}

// One websocket connection and the thread that reads it.
struct CEventListenerManager::SConnection {
    // Shared with ListenerThread, which runs this socket's read loop; SendCommand and Stop reach
    // it through SState::connection.
    std::shared_ptr<http::CWebSocketClient> webSocket;
    // Stop moves the thread out before joining or detaching it, so a non-joinable thread marks a
    // connection that is stopped or stopping.
    std::thread thread;
    // Cleared by a stop that a reconnection follows: that is no end of the stream.
    std::atomic<bool> deliverShutdown{true};
};

struct CEventListenerManager::SState {
    explicit SState(std::shared_ptr<CRestClientData> data) : clientData(std::move(data)) {}

    CLogger& Logger() const { return clientData->GetLogger(); }

    // Wraps the command in an authorized message that carries the client's current token. It
    // throws only when no connection was ever made; a stopped connection stays set and still
    // receives the send.
    void SendCommand(dto::EEventSubscriberCmdTypeDto type, const dto::String& paramsPayloadStr) {
        auto command = std::make_shared<dto::CEventSubscriberCmdDto>();
        command->type = type;
        command->paramsPayloadStr = paramsPayloadStr;
        auto message = std::make_shared<dto::CEventSubscriberAuthorizedCmdDto>();
        message->authToken = clientData->GetToken();
        message->cmdPayload = command;
        // Serialized before the socket lock is taken, so the lock covers only the connection check
        // and the queued send.
        std::string text = dto::Serialize(message);

        std::lock_guard lock(socketMutex);
        if (!connection) throw std::runtime_error("The event listener is not connected.");
        // Queued on the connection's strand, not awaited: the listener thread that
        // drives the strand may itself be waiting for the registry we hold.
        connection->webSocket->Send(std::move(text));
    }

    // The ids go into a set, so a performer registered for the event's own type and for the
    // catch-all group is called once. Calls run in id order, with the registry lock held
    // throughout.
    void OnEventArrived(const CRestEvent::Ptr& event) {
        const std::string& type = event->GetEventData().type;
        // Declared before the lock: a performer whose last owner let go during the
        // dispatch is released only after the registry is free again.
        std::vector<std::shared_ptr<CRestEventPerformer>> held;
        try {
            std::lock_guard lock(registryMutex);
            std::set<CUuid> targets;
            if (auto it = performersByType.find(type); it != performersByType.end())
                targets.insert(it->second.begin(), it->second.end());
            // The empty type is the catch-all group. For an event of type "A", the performers
            // under "A" and under "" both get it. For an event of type "", the group is looked up
            // only once.
            if (!type.empty()) {
                if (auto it = performersByType.find(std::string()); it != performersByType.end())
                    targets.insert(it->second.begin(), it->second.end());
            }
            for (const auto& id : targets) {
                auto entry = performers.find(id);
                // Add and Remove keep the two maps in step; an id in the type index with no
                // registry entry aborts the whole dispatch, including the ids after it.
                if (entry == performers.end())
                    throw std::runtime_error("Event performer [" + id.ToStr() + "] is not found.");
                auto performer = entry->second.lock();
                // Its destructor is running on another thread and will unregister it.
                if (!performer) continue;
                held.push_back(performer);
                // An exception from a performer ends the loop, so the later ids get no call, and
                // it is rethrown with a trace naming the event type.
                performer->OnEvent(event);
            }
        } catch (const std::exception& e) {
            AGENTCLIENTLIB_RETHROW_WITH_TRACE(e, "Failed to spread event [" + type + "]");
        }
    }

    // An event's texts reach performers, log records and exception texts: they pass the
    // session's gate once, before anything sees them. The keys are names its readers look up.
    void PassSessionGate(SEventData& data) const {
        // The gate is fetched once per message and applied in place to the type and to each value.
        const auto gate = clientData->SessionGate();
        PassTexts(gate, data.type);
        for (auto& entry : data.extraData) PassTexts(gate, entry.second);
    }

    // One message of the stream. A message that cannot be read is skipped: one bad
    // message must not end the stream. A failing performer does end it.
    void OnMessage(std::string&& text) {
        // Only reading and the gate sit inside the try; an error raised while dispatching leaves
        // OnMessage instead of being logged and skipped.
        std::shared_ptr<SEventData> data;
        try {
            data = CEventDataConv::FromDto(dto::Deserialize<dto::Object<dto::CEventDto>>(text));
            PassSessionGate(*data);
        } catch (const std::exception& e) {
            Logger().LogErrorWithException("Skipped an event message that cannot be read.", e);
            return;
        }
        OnEventArrived(std::make_shared<CRestEvent>(data));
    }

    std::shared_ptr<CRestClientData> clientData;
    // Recursive so that a performer's unregistration on the listener thread, during a dispatch,
    // can take it again.
    std::recursive_mutex registryMutex;
    // Weak references: the registry never keeps a performer alive, and a released performer is
    // skipped until its destructor unregisters it.
    std::map<CUuid, std::weak_ptr<CRestEventPerformer>> performers;
    // Event type to ids; "" is the catch-all group. A set that empties is erased, so every entry
    // here is non-empty.
    std::map<std::string, std::set<CUuid>> performersByType;

    std::recursive_mutex socketMutex;
    std::shared_ptr<SConnection> connection;  // the current one; replaced by ConnectAndStart
    // How long a stop waits for the server's answer to its close frame.
    const std::chrono::milliseconds closeTimeout{5000};
};

CEventListenerManager::CEventListenerManager(std::shared_ptr<CRestClientData> clientData)
    : m_state(std::make_shared<SState>(std::move(clientData))) {}

// Stop(true) delivers the shutdown event; errors are only logged, because an exception leaving a
// destructor would call std::terminate.
CEventListenerManager::~CEventListenerManager() {
    try {
        Stop(true);
    } catch (const std::exception& e) {
        m_state->Logger().LogErrorWithException("Failed to destroy REST events listener.", e);
    }
}

// Both pointers are taken by value, so the state and connection live for the whole run even after
// the manager is destroyed or the thread detached. Run returns a reason text, which is empty on a
// normal close.
void CEventListenerManager::ListenerThread(std::shared_ptr<SState> state, std::shared_ptr<SConnection> connection) {
    try {
        const std::string reason =
            connection->webSocket->Run([&state](std::string&& text) { state->OnMessage(std::move(text)); });
        if (!reason.empty()) {
            state->Logger().LogError("Socket listener thread ended with an error.\n" + reason);
        } else {
            state->Logger().LogInfo("The events connection is closed.");
        }
    } catch (const std::exception& e) {
        state->Logger().LogErrorWithException("Socket listener thread ended with an error.", e);
    }
    // Stop(false) cleared the flag before closing, so a reconnection sends no shutdown event. A
    // final stop or a stream the server ended still delivers it, because the flag starts true.
    if (!connection->deliverShutdown.load()) return;
    try {
        auto data = std::make_shared<SEventData>();
        data->type = kSocketShutdownEventType;
        // Dispatched like any event, so the performers under this type and the catch-all
        // performers get it on this thread.
        state->OnEventArrived(std::make_shared<CRestEvent>(data));
    } catch (const std::exception& e) {
        state->Logger().LogErrorWithException("Socket listener thread ended with an error.", e);
    }
}

// Takes the registry lock before the socket lock, the same order AddEventPerformer uses on its way
// to SendCommand.
void CEventListenerManager::ConnectAndStart() {
    CLogOperation operation(m_state->Logger(), "Starting REST events listener...");
    try {
        std::lock_guard registryLock(m_state->registryMutex);
        std::lock_guard socketLock(m_state->socketMutex);
        // Only a stopped connection may be replaced: its thread was moved out by Stop. If Connect
        // throws, the old connection stays in place.
        if (m_state->connection && m_state->connection->thread.joinable())
            throw std::runtime_error("The event listener is still running.");
        auto connection = std::make_shared<SConnection>();
        connection->webSocket = http::CWebSocketClient::Connect(m_state->clientData->GetHost(),
                                                                m_state->clientData->GetPort(), kEventsPath);
        // The thread starts before the connection is published, but both locks are held, so its
        // first dispatch waits for the registry lock and no command can see a half-set connection.
        connection->thread = std::thread(&CEventListenerManager::ListenerThread, m_state, connection);
        m_state->connection = connection;
        // Performers that survived a reconnection are subscribed again on the new socket; with
        // none, the first AddEventPerformer subscribes.
        if (!m_state->performers.empty()) SubscribeAll();
        operation.LogOk();
    } catch (const std::exception& e) {
        AGENTCLIENTLIB_RETHROW_WITH_TRACE(e, "Failed to start REST event listener");
    }
}

void CEventListenerManager::Stop(bool finalStop) {
    CLogOperation operation(m_state->Logger(), "Stopping REST events listener...");
    try {
        std::shared_ptr<SConnection> connection;
        std::thread thread;
        {
            std::lock_guard lock(m_state->socketMutex);
            connection = m_state->connection;
            // Never started, or an earlier Stop already took the thread.
            if (!connection || !connection->thread.joinable()) {
                m_state->Logger().LogInfo("Already stopped");
                operation.LogOk();
                return;
            }
            // Taking the thread under the lock means only one Stop joins it, and a later
            // ConnectAndStart sees a non-joinable thread.
            thread = std::move(connection->thread);
            // Set before the close so that ListenerThread reads the final value after Run returns.
            connection->deliverShutdown = finalStop;
            try {
                // Close errors are logged, not thrown, so the wait and join below still happen.
                connection->webSocket->StopListening();
                connection->webSocket->Close();
                m_state->Logger().LogInfo("Close connection signal sent, waiting for the answer...");
            } catch (const std::exception& e) {
                m_state->Logger().LogErrorWithException("Failed to send close connection signal to the events server",
                                                        e);
            }
        }
        if (thread.get_id() == std::this_thread::get_id()) {
            // Stopped from a performer on the listener thread itself (its client is being
            // destroyed there): the thread cannot wait for itself. It ends on its own once
            // the close completes and keeps the state it needs alive until then.
            thread.detach();
            operation.LogOk();
            return;
        }
        // The socket lock is already released, so code on the listener thread that takes it, such
        // as SendCommand from a performer, does not block the thread's end.
        if (!connection->webSocket->WaitEnded(m_state->closeTimeout)) {
            m_state->Logger().LogWarning(
                "The events server did not answer the close in time; dropping the connection.");
            // Abort forces Run to return, so the join below does not hang on a silent server.
            connection->webSocket->Abort();
        }
        thread.join();
        operation.LogOk();
    } catch (const std::exception& e) {
        AGENTCLIENTLIB_RETHROW_WITH_TRACE(e, "Failed to stop REST event listener");
    }
}

// Subscription is tracked by count: the call that brings the registry from 0 to 1 performer sends
// SubscribeAll, and later additions send nothing. A duplicate id keeps its first entry in
// performers, because emplace does not overwrite.
void CEventListenerManager::AddEventPerformer(const std::shared_ptr<CRestEventPerformer>& performer) {
    const std::string id = performer->GetId().ToStr();
    CLogOperation operation(m_state->Logger(), "Adding event performer [" + id + "]...");
    try {
        std::lock_guard lock(m_state->registryMutex);
        m_state->performers.emplace(performer->GetId(), performer);
        m_state->performersByType[performer->GetEventType()].insert(performer->GetId());
        if (m_state->performers.size() == 1) SubscribeAll();
        operation.LogOk();
    } catch (const std::exception& e) {
        AGENTCLIENTLIB_RETHROW_WITH_TRACE(e, "Failed to add event performer [" + id + "].");
    }
}

// The eventType must be the one the performer was added under, because the id is erased only from
// that type's set.
void CEventListenerManager::RemoveEventPerformer(const CUuid& id, const std::string& eventType) {
    const std::string idText = id.ToStr();
    CLogOperation operation(m_state->Logger(), "Removing event performer [" + idText + "]...");
    try {
        std::lock_guard lock(m_state->registryMutex);
        auto entry = m_state->performers.find(id);
        if (entry == m_state->performers.end())
            throw std::runtime_error("Event performer [" + idText + "] is not found.");
        if (auto byType = m_state->performersByType.find(eventType); byType != m_state->performersByType.end()) {
            byType->second.erase(id);
            if (byType->second.empty()) m_state->performersByType.erase(byType);
        }
        m_state->performers.erase(entry);
        // Removing the last performer sends UnsubscribeAll, mirroring the first addition.
        if (m_state->performers.empty()) UnsubscribeAll();
        operation.LogOk();
    } catch (const std::exception& e) {
        AGENTCLIENTLIB_RETHROW_WITH_TRACE(e, "Failed to remove event performer [" + idText + "].");
    }
}

void CEventListenerManager::OnEventArrived(const CRestEvent::Ptr& event) { m_state->OnEventArrived(event); }

void CEventListenerManager::SendCommand(dto::EEventSubscriberCmdTypeDto type, const dto::String& paramsPayloadStr) {
    m_state->SendCommand(type, paramsPayloadStr);
}

// Both "all" commands carry no parameters.
void CEventListenerManager::SubscribeAll() { SendCommand(dto::EEventSubscriberCmdTypeDto::SubscribeAll, std::nullopt); }

void CEventListenerManager::UnsubscribeAll() {
    SendCommand(dto::EEventSubscriberCmdTypeDto::UnsubscribeAll, std::nullopt);
}

// The type travels as a JSON-serialized string inside the command's parameter text.
void CEventListenerManager::SubscribeConcrete(const std::string& eventType) {
    SendCommand(dto::EEventSubscriberCmdTypeDto::SubscribeConcrete,
                dto::Serialize(CCommonDataConv::ToDtoString(eventType)));
}

void CEventListenerManager::UnsubscribeConcrete(const std::string& eventType) {
    SendCommand(dto::EEventSubscriberCmdTypeDto::UnsubscribeConcrete,
                dto::Serialize(CCommonDataConv::ToDtoString(eventType)));
}

}  // namespace agentclientlib::internal
