/*
 * Gives read access to a received event's record: the event shares its SEventData, and
 * GetDataValue looks up a key in its extra data.
 */
#include "agentclientlib/scopes/events/RestEvent.h"

#include <stdexcept>

#include "agentclientlib/exc/RestExceptions.h"

namespace agentclientlib {

CRestEvent::CRestEvent(const std::shared_ptr<internal::SEventData>& eventData) : m_eventData(eventData) {}

CRestEvent::~CRestEvent() = default;

// There is no default: a missing key throws, and the rethrow adds a trace naming both the key and
// the event type.
std::string CRestEvent::GetDataValue(const std::string& key) const {
    try {
        const auto it = m_eventData->extraData.find(key);
        if (it == m_eventData->extraData.end()) throw std::runtime_error("Key [" + key + "] is not found");
        return it->second;
    } catch (const std::exception& e) {
        AGENTCLIENTLIB_RETHROW_WITH_TRACE(
            e, "Failed to get value of key [" + key + "] for event [" + m_eventData->type + "]");
    }
}

}  // namespace agentclientlib
