#pragma once

#include <memory>
#include <string>
#include <unordered_map>

namespace agentclientlib {

namespace internal {

// One event as the backup agent sent it.
struct SEventData {
    std::string type;                                        // empty when the message had none
    std::unordered_map<std::string, std::string> extraData;  // a null property reads as ""
};

}  // namespace internal

// An event handed to the performers; it does not change after creation.
class CRestEvent {
public:
    using Ptr = std::shared_ptr<CRestEvent>;

    explicit CRestEvent(const std::shared_ptr<internal::SEventData>& eventData);
    virtual ~CRestEvent();

    const internal::SEventData& GetEventData() const noexcept { return *m_eventData; }
    const std::unordered_map<std::string, std::string>& GetDataValues() const noexcept {
        return m_eventData->extraData;
    }
    std::shared_ptr<internal::SEventData> GetSharedEventData() const noexcept { return m_eventData; }

    // The property's text; fails (exc::CRestApiException) when the event has no such key.
    std::string GetDataValue(const std::string& key) const;

private:
    std::shared_ptr<internal::SEventData> m_eventData;
};

}  // namespace agentclientlib
