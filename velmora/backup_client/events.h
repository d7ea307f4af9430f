#pragma once

// The service's subscriber on the backup agent's event stream: each backup-agent event
// becomes one agent::DTO::Backup::Event for the service's handler.

#include <functional>
#include <memory>
#include <string_view>

#include "agentclientlib/scopes/events/RestEvent.h"
#include "agentclientlib/scopes/events/RestEventPerformer.h"
#include "backup/common/Events.pb.h"

namespace velmora::backup_client {

using EventHandler = std::function<void(const agent::DTO::Backup::Event&)>;

// The kind of an event by its exact, case-sensitive name; any other name is ET_UNKNOWN.
agent::DTO::Backup::EventType ConvertEventType(std::string_view typeName);

// `type` and, for the kinds that carry one, the creation time. Throws when the event
// lacks "CreationTimeUtcSeconds" but its kind needs it.
agent::DTO::Backup::Event ConvertEventHeader(const std::shared_ptr<agentclientlib::CRestEvent>& event);

// The header and the kind's argument message; throws when a property of the kind is
// missing. An identifier that is no GUID is logged and left unset.
agent::DTO::Backup::Event ConvertEvent(const std::shared_ptr<agentclientlib::CRestEvent>& event);

class RestEventProcessor : public agentclientlib::CRestEventPerformer {
public:
    // An empty handler drops every event.
    explicit RestEventProcessor(EventHandler handler);
    ~RestEventProcessor() override;

    // Converts and delivers one event; logs and drops it when that fails.
    void OnEvent(const std::shared_ptr<agentclientlib::CRestEvent>& event) override;
    void ProcessEvent(const agent::DTO::Backup::Event& event);

private:
    const EventHandler handler_;
};

}  // namespace velmora::backup_client
