/*
 * Translates backup-agent events into Event protobuf messages and hands them to a handler. A
 * constant table maps each exact event name to an EventType and an optional filler that writes
 * that kind's argument message. ConvertEvent first builds the header (type, plus the creation time
 * for the kinds that carry one) and then runs the filler. RestEventProcessor::OnEvent converts
 * each incoming event and passes it to ProcessEvent, which calls the handler if one is set. Any
 * std::exception thrown by conversion or by the handler is logged there and does not escape.
 */
#include "backup_client/events.h"

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <exception>
#include <string>
#include <utility>

#include "agentclientlib/scopes/events/RestEvent.h"
#include "common/logger.h"
#include "common/types/date_time.h"
#include "common/types/guid.h"
#include "project_common/types.h"

namespace velmora::backup_client {

namespace {

const common::LogCategory kEventsLog("BackupAgentEvents");

using agent::DTO::Backup::Event;
using agent::DTO::Backup::EventType;

// Its table entry has no filler, and ConvertEventHeader gives it no creation time.
constexpr std::string_view kSocketShutdownName = "com.zandrel.Agent.SocketShutdown";

// The span that a Timestamp can hold: 0001-01-01T00:00:00Z .. 9999-12-31T23:59:59Z.
constexpr long long kMinSeconds = -62135596800LL;
// ParseSeconds clamps to these bounds, so the Timestamp built from the event's time is always
// within its range.
constexpr long long kMaxSeconds = 253402300799LL;

// A bad identifier costs the field, not the event: the rest of it is still worth relaying.
template <class SetField>
void ReadGuid(const agentclientlib::CRestEvent& event, const std::string& key, std::string_view kind, SetField set) {
    const std::string text = event.GetDataValue(key);
    if (const auto guid = common::Guid::TryParse(text)) {
        set(project_common::ConvertMAGuidTo<proto::common::UUID>(*guid));
        return;
    }
    COMMON_LOG_ERROR(kEventsLog, "{} was not parsed: {}", kind, text);
}

template <class Args>
void SetJobId(const agentclientlib::CRestEvent& event, Args& args) {
    ReadGuid(event, "JobId", "Job id", [&](proto::common::UUID id) { *args.mutable_job_id() = std::move(id); });
}
template <class Args>
void SetSessionId(const agentclientlib::CRestEvent& event, Args& args) {
    ReadGuid(event, "SessionId", "Job session id",
             [&](proto::common::UUID id) { *args.mutable_session_id() = std::move(id); });
}
template <class Args>
void SetBackupId(const agentclientlib::CRestEvent& event, Args& args) {
    ReadGuid(event, "BackupId", "Backup id",
             [&](proto::common::UUID id) { *args.mutable_backup_id() = std::move(id); });
}
// The name is copied exactly as the event carries it, without any check.
std::string Username(const agentclientlib::CRestEvent& event) { return event.GetDataValue("Username"); }

// Properties are read in the order the backup agent documents: identifiers first.
template <class Args>
void FillJobAndUser(const agentclientlib::CRestEvent& event, Args& args) {
    SetJobId(event, args);
    args.set_username(Username(event));
}

struct EventKind {
    std::string_view name;
    EventType type;
    // The filler receives the event and writes into the part of the message for its kind. Kinds
    // with a null filler get only the header.
    void (*fill)(const agentclientlib::CRestEvent&, Event&);  // null: no argument message
};

constexpr EventKind kKinds[] = {
    {"com.zandrel.Agent.BackupJobCreated", agent::DTO::Backup::ET_BACKUP_JOB_CREATED,
     [](const agentclientlib::CRestEvent& e, Event& m) { FillJobAndUser(e, *m.mutable_job_created_args()); }},
    {"com.zandrel.Agent.BackupJobDeleted", agent::DTO::Backup::ET_BACKUP_JOB_DELETED,
     [](const agentclientlib::CRestEvent& e, Event& m) { FillJobAndUser(e, *m.mutable_job_deleted_args()); }},
    {"com.zandrel.Agent.BackupJobModified", agent::DTO::Backup::ET_BACKUP_JOB_MODIFIED,
     [](const agentclientlib::CRestEvent& e, Event& m) { FillJobAndUser(e, *m.mutable_job_modified_args()); }},
    {"com.zandrel.Agent.BackupSourceUpdated", agent::DTO::Backup::ET_BACKUP_SOURCE_UPDATED,
     [](const agentclientlib::CRestEvent& e, Event& m) { FillJobAndUser(e, *m.mutable_backup_source_updated_args()); }},
    {"com.zandrel.Agent.BackupJobModeChanged", agent::DTO::Backup::ET_BACKUP_MODE_CHANGED,
     [](const agentclientlib::CRestEvent& e, Event& m) { FillJobAndUser(e, *m.mutable_backup_mode_changed_args()); }},
    {"com.zandrel.Agent.BackupJobSessionFinished", agent::DTO::Backup::ET_BACKUP_JOB_FINISHED,
     [](const agentclientlib::CRestEvent& e, Event& m) {
         auto& args = *m.mutable_job_finished_args();
         SetJobId(e, args);
         SetSessionId(e, args);
         // The backup agent's event says neither how the session ended nor its mode; the
         // zero values would read as "success" and "entire computer".
         args.set_status(agent::DTO::Backup::JSTS_UNKNOWN);
         args.set_job_mode(agent::DTO::Backup::JBM_UNKNOWN);
     }},
    {"com.zandrel.Agent.BackupJobSessionStarted", agent::DTO::Backup::ET_BACKUP_JOB_STARTED,
     [](const agentclientlib::CRestEvent& e, Event& m) {
         // The started event sets a job mode of JBM_UNKNOWN but no status, because its argument
         // message has only mode, ids and user.
         auto& args = *m.mutable_job_started_args();
         SetJobId(e, args);
         SetSessionId(e, args);
         args.set_username(Username(e));
         args.set_job_mode(agent::DTO::Backup::JBM_UNKNOWN);
     }},
    {"com.zandrel.Agent.BackupJobSessionQueued", agent::DTO::Backup::ET_BACKUP_JOB_QUEUED,
     [](const agentclientlib::CRestEvent& e, Event& m) {
         auto& args = *m.mutable_job_queued_args();
         SetJobId(e, args);
         SetSessionId(e, args);
         args.set_username(Username(e));
     }},
    {"com.zandrel.Agent.BackupJobSessionRetried", agent::DTO::Backup::ET_BACKUP_JOB_RETRIED,
     [](const agentclientlib::CRestEvent& e, Event& m) {
         // A retried event carries only the job and session ids, with no user name.
         auto& args = *m.mutable_job_retried_args();
         SetJobId(e, args);
         SetSessionId(e, args);
     }},
    {"com.zandrel.Agent.BackupDeleted", agent::DTO::Backup::ET_BACKUP_DELETED,
     [](const agentclientlib::CRestEvent& e, Event& m) { SetBackupId(e, *m.mutable_backup_deleted_args()); }},
    {kSocketShutdownName, agent::DTO::Backup::ET_SOCKET_SHUTDOWN, nullptr},
};

// Linear search by exact, case-sensitive name. An unknown name gives nullptr, which callers turn
// into ET_UNKNOWN or no filler.
const EventKind* FindKind(std::string_view typeName) {
    for (const auto& kind : kKinds) {
        if (kind.name == typeName) {
            return &kind;
        }
    }
    return nullptr;
}

// strtoll's reading (leading blanks, a sign, the digits up to the first other character;
// no digits give 0) as 64 bits, so that times after 2038 survive.
long long ParseSeconds(const std::string& text) {
    errno = 0;
    // Base 10, with overflow giving LLONG_MAX or LLONG_MIN, which the checks below then clamp. For
    // example, "99999999999999" becomes 253402300799, and an empty text becomes 0.
    const long long seconds = std::strtoll(text.c_str(), nullptr, 10);
    if (seconds < kMinSeconds) {
        return kMinSeconds;
    }
    if (seconds > kMaxSeconds) {
        return kMaxSeconds;
    }
    return seconds;
}

std::string TypeName(EventType type) { return agent::DTO::Backup::EventType_Name(type); }

}  // namespace

EventType ConvertEventType(std::string_view typeName) {
    const EventKind* kind = FindKind(typeName);
    return kind ? kind->type : agent::DTO::Backup::ET_UNKNOWN;
}

Event ConvertEventHeader(const std::shared_ptr<agentclientlib::CRestEvent>& event) {
    Event message;
    message.set_type(ConvertEventType(event->GetEventData().type));
    // Unknown kinds and socket shutdowns get only their type, so no creation time is read for
    // them.
    if (message.type() != agent::DTO::Backup::ET_UNKNOWN && message.type() != agent::DTO::Backup::ET_SOCKET_SHUTDOWN) {
        const long long seconds = ParseSeconds(event->GetDataValue("CreationTimeUtcSeconds"));
        const common::DateTime created(static_cast<std::time_t>(seconds), 0, true);
        *message.mutable_create_time_utc() = project_common::ConvertMADateTimeTo<google::protobuf::Timestamp>(created);
    }
    return message;
}

Event ConvertEvent(const std::shared_ptr<agentclientlib::CRestEvent>& event) {
    Event message = ConvertEventHeader(event);
    const EventKind* kind = FindKind(event->GetEventData().type);
    // Both a known kind and a filler are required. An unknown event therefore goes out as a bare
    // ET_UNKNOWN header.
    if (kind && kind->fill) {
        kind->fill(*event, message);
    }
    return message;
}

RestEventProcessor::RestEventProcessor(EventHandler handler)
    : agentclientlib::CRestEventPerformer(""),
      handler_(std::move(handler)) {}

RestEventProcessor::~RestEventProcessor() = default;

// The type name is logged before conversion, so an event that fails to convert still appears in
// the log by name.
void RestEventProcessor::OnEvent(const std::shared_ptr<agentclientlib::CRestEvent>& event) {
    COMMON_TRACE_SCOPE(kEventsLog);
    const std::string typeName = event->GetEventData().type;
    COMMON_LOG_INFO(kEventsLog, "Event type: {}", typeName);
    // The try also covers the handler called through ProcessEvent, so a throwing handler loses
    // only that one event.
    try {
        ProcessEvent(ConvertEvent(event));
    } catch (const std::exception&) {
        COMMON_LOG_CURRENT_EXCEPTION(kEventsLog, common::log_level::kError, "");
    }
}

void RestEventProcessor::ProcessEvent(const Event& event) {
    COMMON_LOG_INFO(kEventsLog, "Process: {}", TypeName(event.type()));
    // With an empty handler, the event is logged as processed and then dropped.
    if (handler_) {
        handler_(event);
    }
}

}  // namespace velmora::backup_client
